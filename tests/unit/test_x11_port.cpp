// The desktop port's own pieces, without a display: its 15-bit colour
// conversion and the bound on Xlib's queue of input events.
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "test_support.h"

#include "allegro-x11/x11_port.h"

namespace {

// Each 8-bit component lands in its own channel, whichever way the visual
// lays the channels out: the top five bits, shifted into the channel's place.
TEST(X11Port, FifteenBitColoursPutEachComponentInItsChannel)
{
   struct {
      const char *what;
      unsigned long red, green, blue;
   } layouts[] = {
      {"RGB 555", 0x7C00, 0x03E0, 0x001F},
      {"BGR 555", 0x001F, 0x03E0, 0x7C00},
   };
   const int r = 0xF8, g = 0x40, b = 0x18;   // five-bit values 31, 8 and 3
   auto rgb = [](int red, int green, int blue) { return (uint32_t)makecol32(red, green, blue); };
   const uint32_t pixels[] = {rgb(r, 0, 0), rgb(0, g, 0), rgb(0, 0, b), rgb(r, g, b),
                              rgb(0x07, 0x07, 0x07)};
   for (const auto &layout : layouts) {
      SCOPED_TRACE(layout.what);
      ASSERT_TRUE(set_15bit_channels(layout.red, layout.green, layout.blue));
      auto in = [](unsigned long mask, int component) {
         int shift = __builtin_ctzl(mask);
         return (uint16_t)((component >> 3) << shift);
      };
      const uint16_t want[] = {
         in(layout.red, r), in(layout.green, g), in(layout.blue, b),
         (uint16_t)(in(layout.red, r) | in(layout.green, g) | in(layout.blue, b)), 0};
      uint16_t got[5];
      pixels_to_15bit(pixels, got, 5);
      for (int k = 0; k < 5; k++)
         EXPECT_EQ(got[k], want[k]) << "pixel " << k;
   }
   EXPECT_FALSE(set_15bit_channels(0xF800, 0x07E0, 0x001F)) << "16-bit 565 is not 15-bit";
}

int events_read;   // calls of the stand-in for Xlib's reader

Bool count_read(Display *, XEvent *, xEvent *)
{
   events_read++;
   return True;
}

// Xlib hands each input event to the bounded reader: below the bound it goes
// on to Xlib's own reader and is queued; at the bound it is refused.
TEST(X11Port, XlibInputQueueIsBoundedPerEvent)
{
   _XDisplay display;
   std::memset(&display, 0, sizeof display);
   xEvent wire;
   std::memset(&wire, 0, sizeof wire);
   wire.u.u.type = KeyPress;
   XEvent event;
   WIRE_TO_EVENT saved = xlib_reader[KeyPress];
   xlib_reader[KeyPress] = count_read;
   events_read = 0;

   display.qlen = QUEUE_BOUND - 1;
   EXPECT_TRUE(read_bounded((Display *)&display, &event, &wire));
   display.qlen = QUEUE_BOUND;
   EXPECT_FALSE(read_bounded((Display *)&display, &event, &wire));
   display.qlen = 5 * QUEUE_BOUND;
   EXPECT_FALSE(read_bounded((Display *)&display, &event, &wire));

   xlib_reader[KeyPress] = saved;
   EXPECT_EQ(events_read, 1) << "only the event below the bound reaches Xlib's reader";
}

}   // namespace
