// Names the game's window "kx52": its title everywhere, and under X11 also
// its WM_CLASS, which Allegro would otherwise make "allegro", so that a
// dock can match the window with the menu entry (its StartupWMClass is
// kx52) and show the game's icon.
#include <allegro.h>

#include "shell/window_name.h"

#ifdef ALLEGRO_WITH_XWINDOWS
#include <xalleg.h>
#endif

// Called before the graphics mode is set: X11 reads the class when it
// creates the window.
void name_window(void)
{
#ifdef ALLEGRO_WITH_XWINDOWS
   xwin_set_window_name("kx52", "kx52");
#endif
   set_window_title("kx52");
}
