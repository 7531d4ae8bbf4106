// The port's own procedures that its tests reach: the 15-bit conversion,
// the bounded reading of Xlib's input events, the window's monitor and
// scale, and the Expose rectangle in the game's pixels. Include after the C++
// library's headers (Xlibint.h defines min and max).
#ifndef KX52_X11_PORT_H
#define KX52_X11_PORT_H

#include <X11/Xlibint.h>
#include <cstdint>

constexpr int QUEUE_BOUND = 2000;      // input events Xlib may hold, about 400 kB
constexpr int EVENT_TYPE_LIMIT = 64;   // above every core event type

typedef Bool (*WIRE_TO_EVENT)(Display *, XEvent *, xEvent *);
extern WIRE_TO_EVENT xlib_reader[EVENT_TYPE_LIMIT];   // Xlib's own, per type; limit_input

Bool read_bounded(Display *display, XEvent *event, xEvent *wire);

// A rectangle of the screen, in its pixels.
struct AREA {
   int x, y, w, h;
};

// Room a window needs beyond its picture, for the title bar and the frame
// the window manager adds.
constexpr int FRAME_W = 16;
constexpr int FRAME_H = 64;

int fitting_scale(int w, int h);
int monitor_at(const AREA *monitors, int count, int px, int py, int primary);
AREA intersect(AREA a, AREA b);
void cut_strut(AREA *area, const long strut[12], int screen_w, int screen_h);
AREA window_area(Display *display, int screen);
void window_to_game(int *x, int *y, int *w, int *h, int scale);

bool set_15bit_channels(unsigned long red_mask, unsigned long green_mask, unsigned long blue_mask);
void pixels_to_15bit(const uint32_t *from, uint16_t *to, int count);

#endif
