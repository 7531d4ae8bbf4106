// The window at N times the game's size on X11. The game draws its 640 by
// 480 pages as ever; where Allegro puts the shown page into the window (its
// window redrawer, called once for every shown frame), each pixel becomes
// an N by N block in an image N times the size, sent with one request.
// Expose events are turned from the window's pixels into the game's as Xlib
// reads them, so Allegro's redrawer always gets the game's pixels.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xlibint.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <allegro.h>
#include <xalleg.h>
// Xlibint.h's own min and max would hide std::min and std::max.
#undef min
#undef max

#include "state/game_state.h"
#include "state/platform.h"

// Room a window needs beyond its picture, for the title bar and the frame
// the window manager adds (and for panels, where the screen's work area is
// not known).
constexpr int FRAME_W = 16;
constexpr int FRAME_H = 64;

static int scale = 1;                // window pixels per game pixel
static XImage *scaled;               // the window's picture
static XShmSegmentInfo scaled_shm;   // its shared memory, when used
static bool scaled_in_shm;
typedef Bool (*WIRE_TO_EVENT)(Display *, XEvent *, xEvent *);
static WIRE_TO_EVENT xlib_expose_reader;   // Xlib's own reading of Expose

// The screen's work area (the screen less the panels, as the window manager
// tells it), or the whole screen when no window manager says.
static void work_area(int *w, int *h)
{
   *w = DisplayWidth(_xwin.display, _xwin.screen);
   *h = DisplayHeight(_xwin.display, _xwin.screen);
   Atom type;
   int format;
   unsigned long count, left;
   unsigned char *data = nullptr;
   Atom workarea = XInternAtom(_xwin.display, "_NET_WORKAREA", True);
   if (workarea != None
       && XGetWindowProperty(_xwin.display, RootWindow(_xwin.display, _xwin.screen), workarea, 0, 4,
                             False, XA_CARDINAL, &type, &format, &count, &left, &data)
             == Success
       && data && format == 32 && count == 4) {
      const long *area = (const long *)data;
      *w = (int)area[2];
      *h = (int)area[3];
   }
   if (data)
      XFree(data);
}

// The largest scale whose window, with its frame, fits the work area.
static int fitting_scale(void)
{
   int w, h;
   work_area(&w, &h);
   int fit = std::min((w - FRAME_W) / WINDOW_W, (h - FRAME_H) / WINDOW_H);
   return std::max(1, std::min(fit, MAX_WINDOW_SCALE));
}

// Copies game rows Y to Y+H-1, columns X to X+W-1, of the shown page out of
// Allegro's image into the scaled one, each pixel as a SCALE by SCALE block:
// one scaled row is written pixel by pixel, its SCALE-1 copies below it by
// memcpy. SCALE is a constant of each copy, so the compiler unrolls it.
template <typename PIXEL, int SCALE> static void enlarge(int x, int y, int w, int h)
{
   size_t run = (size_t)w * SCALE * sizeof(PIXEL);
   for (int row = y; row < y + h; row++) {
      const char *line =
         _xwin.ximage->data + (size_t)(row + _xwin.scroll_y) * _xwin.ximage->bytes_per_line;
      const PIXEL *from = (const PIXEL *)line + _xwin.scroll_x + x;
      char *first = scaled->data + (size_t)row * SCALE * scaled->bytes_per_line
                    + (size_t)x * SCALE * sizeof(PIXEL);
      PIXEL *to = (PIXEL *)first;
      for (int i = 0; i < w; i++, to += SCALE)
         for (int k = 0; k < SCALE; k++)
            to[k] = from[i];
      for (int k = 1; k < SCALE; k++)
         memcpy(first + (size_t)k * scaled->bytes_per_line, first, run);
   }
}

typedef void (*ENLARGE)(int x, int y, int w, int h);

// The copy for pixels of PIXEL at every scale from 2 up.
template <typename PIXEL> static ENLARGE enlarge_for(int scale)
{
   static const ENLARGE copies[MAX_WINDOW_SCALE + 1] = {
      nullptr,           nullptr,           enlarge<PIXEL, 2>, enlarge<PIXEL, 3>, enlarge<PIXEL, 4>,
      enlarge<PIXEL, 5>, enlarge<PIXEL, 6>, enlarge<PIXEL, 7>, enlarge<PIXEL, 8>};
   static_assert(MAX_WINDOW_SCALE == 8, "one copy for every scale");
   return copies[scale];
}

static ENLARGE enlarge_rows;   // the copy for the display's pixels and the scale

// Allegro's window redrawer, scaled: shows the rectangle X Y W H of the
// shown page (in the game's pixels). Runs with the display locked.
static void redraw_scaled(int x, int y, int w, int h)
{
   int right = std::min(x + w, _xwin.screen_width), bottom = std::min(y + h, _xwin.screen_height);
   x = std::max(x, 0);
   y = std::max(y, 0);
   if (_xwin.window == None || !_xwin.ximage || x >= right || y >= bottom)
      return;
   w = right - x;
   h = bottom - y;
   enlarge_rows(x, y, w, h);
   int sx = x * scale, sy = y * scale;
   unsigned sw = (unsigned)(w * scale), sh = (unsigned)(h * scale);
   if (scaled_in_shm)
      XShmPutImage(_xwin.display, _xwin.window, _xwin.gc, scaled, sx, sy, sx, sy, sw, sh, False);
   else
      XPutImage(_xwin.display, _xwin.window, _xwin.gc, scaled, sx, sy, sx, sy, sw, sh);
}

// Xlib's reading of an Expose event, then its rectangle in the game's
// pixels, rounded outward. Runs inside Xlib, with the display locked.
static Bool read_expose(Display *display, XEvent *event, xEvent *wire)
{
   Bool queued = xlib_expose_reader(display, event, wire);
   XExposeEvent *expose = &event->xexpose;
   if (queued && expose->window == _xwin.window) {
      int right = (expose->x + expose->width + scale - 1) / scale;
      int bottom = (expose->y + expose->height + scale - 1) / scale;
      expose->x /= scale;
      expose->y /= scale;
      expose->width = right - expose->x;
      expose->height = bottom - expose->y;
   }
   return queued;
}

// Makes the scaled image, in shared memory when Allegro's own image is.
static bool create_scaled_image(void)
{
   unsigned w = (unsigned)(WINDOW_W * scale), h = (unsigned)(WINDOW_H * scale);
   int depth = _xwin.ximage->depth;
   if (_xwin.use_shm) {
      scaled = XShmCreateImage(_xwin.display, _xwin.visual, (unsigned)depth, ZPixmap, nullptr,
                               &scaled_shm, w, h);
      if (!scaled)
         return false;
      scaled_shm.shmid = shmget(IPC_PRIVATE, (size_t)scaled->bytes_per_line * h, IPC_CREAT | 0600);
      scaled_shm.shmaddr = scaled->data = (char *)shmat(scaled_shm.shmid, nullptr, 0);
      scaled_shm.readOnly = False;
      bool attached = scaled_shm.shmid != -1 && scaled_shm.shmaddr != (char *)-1
                      && XShmAttach(_xwin.display, &scaled_shm);
      XSync(_xwin.display, False);
      // Marked for removal now, the segment goes when both sides detach,
      // however the game ends.
      if (scaled_shm.shmid != -1)
         shmctl(scaled_shm.shmid, IPC_RMID, nullptr);
      scaled_in_shm = attached;
      return attached;
   }
   scaled =
      XCreateImage(_xwin.display, _xwin.visual, (unsigned)depth, ZPixmap, 0, nullptr, w, h, 32, 0);
   if (!scaled)
      return false;
   scaled->data = (char *)calloc((size_t)scaled->bytes_per_line, h);
   return scaled->data != nullptr;
}

// Sizes both of Allegro's windows, and tells the window manager the size
// is fixed.
static void resize_windows(void)
{
   int w = WINDOW_W * scale, h = WINDOW_H * scale;
   XSizeHints *hints = XAllocSizeHints();
   if (hints) {
      hints->flags = PMinSize | PMaxSize | PBaseSize;
      hints->min_width = hints->max_width = hints->base_width = w;
      hints->min_height = hints->max_height = hints->base_height = h;
      XSetWMNormalHints(_xwin.display, _xwin.wm_window, hints);
      XFree(hints);
   }
   XResizeWindow(_xwin.display, _xwin.wm_window, (unsigned)w, (unsigned)h);
   XResizeWindow(_xwin.display, _xwin.window, (unsigned)w, (unsigned)h);
}

// Shows the game at SCALE times its size (0: the largest that fits the
// screen); call once the graphics mode is set. Where the display's pixels
// are neither 16 nor 32 bits, or the image cannot be had, the window stays
// at the game's size.
void scale_window(int wanted)
{
   if (!_xwin.display || !_xwin.ximage || _xwin.wm_window == None)
      return;
   int bits = _xwin.ximage->bits_per_pixel;
   XLOCK();
   scale = wanted ? wanted : fitting_scale();
   if (scale > 1 && (bits == 16 || bits == 32) && create_scaled_image()) {
      enlarge_rows = bits == 32 ? enlarge_for<uint32_t>(scale) : enlarge_for<uint16_t>(scale);
      xlib_expose_reader = XESetWireToEvent(_xwin.display, Expose, read_expose);
      _xwin_window_redrawer = redraw_scaled;
      resize_windows();
      XSync(_xwin.display, False);
   } else {
      scale = 1;
   }
   XUNLOCK();
}
