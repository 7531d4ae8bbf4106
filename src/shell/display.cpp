// Losing the X display. Xlib's default handlers call exit() from whichever
// thread met the error; Allegro's exit handler then waits on a lock that
// thread holds, or frees bitmaps the main loop is drawing into. The game's
// handlers write one line and end the process with _exit, running no exit
// handler. The window's close button is left alone: it does nothing.
#include <allegro.h>

#include "shell/display.h"

#ifdef ALLEGRO_WITH_XWINDOWS
#include <X11/Xlib.h>
#include <cstdio>
#include <unistd.h>

// The connection to the X server is gone (the server ended, say).
static int on_display_lost(Display *)
{
   fprintf(stderr, "kx52: the connection to the X display was lost\n");
   _exit(1);
}

// The server refused a request: the window is gone (destroyed by another
// client), or the game and the server no longer agree on anything.
static int on_display_error(Display *display, XErrorEvent *error)
{
   char text[128];
   XGetErrorText(display, error->error_code, text, sizeof text);
   fprintf(stderr, "kx52: the X display refused a request: %s\n", text);
   _exit(1);
}

// Installs both handlers; call after allegro_init has set Xlib up.
void catch_display_loss(void)
{
   XSetIOErrorHandler(on_display_lost);
   XSetErrorHandler(on_display_error);
}

#else

// Other platforms' displays report no such loss through the program.
void catch_display_loss(void)
{
}

#endif
