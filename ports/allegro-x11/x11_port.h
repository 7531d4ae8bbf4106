// The port's own procedures that its tests reach: the 15-bit conversion and
// the bounded reading of Xlib's input events. Include after the C++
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

bool set_15bit_channels(unsigned long red_mask, unsigned long green_mask, unsigned long blue_mask);
void pixels_to_15bit(const uint32_t *from, uint16_t *to, int count);

#endif
