// Losing the X display. Xlib's default handlers call exit() from whichever
// thread met the error; Allegro's exit handler then waits on a lock that
// thread holds, or frees bitmaps the main loop is drawing into. The game's
// handlers write one line and end the process with _exit, running no exit
// handler. The window's close button is left alone: it does nothing.
#include <X11/Xlib.h>
#include <allegro.h>
#include <cstdint>
#include <cstdio>
#include <unistd.h>
#include <xalleg.h>

#include "allegro-x11/x11_port.h"
#include "state/platform.h"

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

// Allegro says nothing when it cannot open the display, nor when it runs
// out of memory or threads around it (a tight `ulimit -v`): a display that
// opens tells the two apart.
const char *start_failure_reason(void)
{
   Display *display = XOpenDisplay(NULL);
   if (!display)
      return "no display could be opened";
   XCloseDisplay(display);
   return "the X display answers, but there was not enough memory (or threads) "
          "to start the library";
}

// Installs both handlers; call after allegro_init has set Xlib up.
void catch_display_loss(void)
{
   XSetIOErrorHandler(on_display_lost);
   XSetErrorHandler(on_display_error);
}

// One colour channel of a visual: where it sits and how many bits it has.
struct CHANNEL {
   int shift;
   int bits;
};

static CHANNEL channel_of(unsigned long mask)
{
   CHANNEL channel = {0, 0};
   while (mask && !(mask & 1)) {
      mask >>= 1;
      channel.shift++;
   }
   while (mask & 1) {
      mask >>= 1;
      channel.bits++;
   }
   return channel;
}

static CHANNEL red_channel, green_channel, blue_channel;   // of the 15-bit visual

// Takes the visual's channel masks; false unless each has five bits.
bool set_15bit_channels(unsigned long red_mask, unsigned long green_mask, unsigned long blue_mask)
{
   red_channel = channel_of(red_mask);
   green_channel = channel_of(green_mask);
   blue_channel = channel_of(blue_mask);
   return red_channel.bits == 5 && green_channel.bits == 5 && blue_channel.bits == 5;
}

// Puts an 8-bit component into its channel.
static uint16_t place(int component, CHANNEL channel)
{
   return (uint16_t)((component >> (8 - channel.bits)) << channel.shift);
}

// Converts COUNT pixels of the 32-bit screen to the 15-bit visual's layout.
void pixels_to_15bit(const uint32_t *from, uint16_t *to, int count)
{
   for (int x = 0; x < count; x++) {
      uint32_t c = from[x];
      to[x] = place(getr32(c), red_channel) | place(getg32(c), green_channel)
              | place(getb32(c), blue_channel);
   }
}

// Copies a rectangle of the 32-bit screen into X's 15-bit image.
static void screen_to_15bit_image(int sx, int sy, int sw, int sh)
{
   for (int y = sy; y < sy + sh; y++)
      pixels_to_15bit((const uint32_t *)_xwin.screen_line[y] + sx,
                      (uint16_t *)_xwin.buffer_line[y] + sx, sw);
}

// On a display of 15-bit colour (five bits for each of red, green and blue,
// in 16-bit pixels) Allegro converts the 32-bit screen as if green had six
// bits: green spills into red and dim greens come out doubled. The game's
// own conversion takes its place; call after the graphics mode is set.
void fix_display_colours(void)
{
   if (!_xwin.display || !_xwin.visual || _xwin.screen_depth != 32 || _xwin.fast_visual_depth != 16)
      return;
   if (!set_15bit_channels(_xwin.visual->red_mask, _xwin.visual->green_mask,
                           _xwin.visual->blue_mask))
      return;
   XLOCK();
   _xwin.screen_to_buffer = screen_to_15bit_image;
   XUNLOCK();
}
