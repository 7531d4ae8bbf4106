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
#include <X11/Xproto.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <allegro.h>
#include <xalleg.h>
// Xlibint.h's own min and max would hide std::min and std::max.
#undef min
#undef max

#include "allegro-x11/x11_port.h"
#include "state/game_state.h"
#include "state/platform.h"

static int scale = 1;                  // window pixels per game pixel
static AREA place;                     // the window's place, when the game picks it
static bool placing;                   // the size and place wait for Allegro's map
static int (*xlib_after)(Display *);   // the after-function the game's replaces
static XImage *scaled;                 // the window's picture
static XShmSegmentInfo scaled_shm;     // its shared memory, when used
static bool scaled_in_shm;
static WIRE_TO_EVENT xlib_expose_reader;   // Xlib's own reading of Expose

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

// Turns a rectangle of the window's pixels into the game's, rounded outward.
void window_to_game(int *x, int *y, int *w, int *h, int scale)
{
   int right = (*x + *w + scale - 1) / scale;
   int bottom = (*y + *h + scale - 1) / scale;
   *x /= scale;
   *y /= scale;
   *w = right - *x;
   *h = bottom - *y;
}

// Xlib's reading of an Expose event, then its rectangle in the game's
// pixels. Runs inside Xlib, with the display locked.
static Bool read_expose(Display *display, XEvent *event, xEvent *wire)
{
   Bool queued = xlib_expose_reader(display, event, wire);
   XExposeEvent *expose = &event->xexpose;
   if (queued && expose->window == _xwin.window)
      window_to_game(&expose->x, &expose->y, &expose->width, &expose->height, scale);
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

// Sizes both of Allegro's windows, tells the window manager the size is
// fixed and, when the game picked it, the window's place.
static void resize_windows(void)
{
   int w = WINDOW_W * scale, h = WINDOW_H * scale;
   XSizeHints *hints = XAllocSizeHints();
   if (hints) {
      hints->flags = PMinSize | PMaxSize | PBaseSize;
      hints->min_width = hints->max_width = hints->base_width = w;
      hints->min_height = hints->max_height = hints->base_height = h;
      if (place.w > 0) {
         hints->flags |= USPosition | PPosition;
         hints->x = place.x;
         hints->y = place.y;
      }
      XSetWMNormalHints(_xwin.display, _xwin.wm_window, hints);
      XFree(hints);
   }
   if (place.w > 0)
      XMoveResizeWindow(_xwin.display, _xwin.wm_window, place.x, place.y, (unsigned)w, (unsigned)h);
   else
      XResizeWindow(_xwin.display, _xwin.wm_window, (unsigned)w, (unsigned)h);
   XResizeWindow(_xwin.display, _xwin.window, (unsigned)w, (unsigned)h);
}

// Whether the request Xlib queued last is Allegro's size hints for its
// managed window, which set_gfx_mode sends right before it maps the window.
static bool allegro_hints_queued(Display *display)
{
   const xChangePropertyReq *last = (const xChangePropertyReq *)display->last_req;
   return last->reqType == X_ChangeProperty && last->window == _xwin.wm_window
          && last->property == XA_WM_NORMAL_HINTS;
}

// Xlib's after-function, called once each request is queued: right after
// Allegro's hints for 640 by 480, the game's size, hints and place go out,
// so the window is mapped at its final size and the manager places that.
static int after_request(Display *display)
{
   static bool inside;
   if (placing && !inside && _xwin.wm_window != None && allegro_hints_queued(display)) {
      inside = true;
      resize_windows();
      inside = false;
   }
   return xlib_after ? xlib_after(display) : 0;
}

// Picks the scale (0: the largest that fits) and, unless it is the game's
// own size asked for, the window's place: centred on the usable part of the
// monitor under the pointer. Call before set_gfx_mode, which then maps the
// window at that size and place.
void size_window(int wanted)
{
   if (!_xwin.display || wanted == 1)
      return;
   XLOCK();
   AREA area = window_area(_xwin.display, _xwin.screen);
   scale = wanted ? wanted : fitting_scale(area.w, area.h);
   int w = WINDOW_W * scale + FRAME_W, h = WINDOW_H * scale + FRAME_H;
   place = {area.x + std::max(0, (area.w - w) / 2), area.y + std::max(0, (area.h - h) / 2), w, h};
   placing = true;
   xlib_after = XSetAfterFunction(_xwin.display, after_request);
   XUNLOCK();
}

// Shows the game at SCALE times its size (0: the largest that fits the
// screen); call once the graphics mode is set. A window that size_window
// placed is already that size. Where the display's pixels are neither 16
// nor 32 bits, or the image cannot be had, the window is the game's size.
void scale_window(int wanted)
{
   if (!_xwin.display || !_xwin.ximage || _xwin.wm_window == None)
      return;
   int bits = _xwin.ximage->bits_per_pixel;
   XLOCK();
   bool placed = placing;
   if (placing) {
      XSetAfterFunction(_xwin.display, xlib_after);
      placing = false;
   } else {
      scale = wanted ? wanted
                     : fitting_scale(DisplayWidth(_xwin.display, _xwin.screen),
                                     DisplayHeight(_xwin.display, _xwin.screen));
   }
   if (scale > 1 && (bits == 16 || bits == 32) && create_scaled_image()) {
      enlarge_rows = bits == 32 ? enlarge_for<uint32_t>(scale) : enlarge_for<uint16_t>(scale);
      xlib_expose_reader = XESetWireToEvent(_xwin.display, Expose, read_expose);
      _xwin_window_redrawer = redraw_scaled;
      if (!placed)
         resize_windows();
   } else if (scale > 1) {
      scale = 1;
      resize_windows();
   }
   XSync(_xwin.display, False);
   XUNLOCK();
}
