// The desktop port's own pieces, without a display: its 15-bit colour
// conversion and the bound on Xlib's queue of input events.
#include <cstring>
#include <initializer_list>
#include <vector>

#include <gtest/gtest.h>

#include "action/key_latch.h"
#include "shell/platform.h"
#include "test_support.h"

#include "allegro-x11/x11_port.h"
#include <xalleg.h>

// Stands in for Xlib's lookup of a key's code, which asks the server: each
// of the game's keys and the A key have a code of their own.
extern "C" KeyCode XKeysymToKeycode(Display *, KeySym sym)
{
   switch (sym) {
   case XK_Escape:
      return 9;
   case XK_space:
      return 65;
   case XK_Left:
      return 113;
   case XK_Right:
      return 114;
   case XK_a:
      return 38;
   default:
      return 0;
   }
}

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

// Once the window is open, Xlib reads every input event through the bounded
// reader; past the bound a dropped press or release of one of the game's
// keys is latched all the same, and any other event is let go. The display
// is a stand-in: Xlib's readers sit in its table as they would in a real
// one.
TEST(X11Port, TheOpenWindowReadsInputThroughTheBoundAndKeepsTheGameKeys)
{
   reset_game();
   game.loop_running = true;   // no start-up reader: there is no server to read
   _XDisplay display;
   std::memset(&display, 0, sizeof display);
   for (auto &reader : display.event_vec)
      reader = count_read;
   _xwin.display = (Display *)&display;
   limit_input();
   _xwin.display = nullptr;
   for (int type :
        {KeyPress, KeyRelease, ButtonPress, ButtonRelease, MotionNotify, EnterNotify, LeaveNotify})
      EXPECT_TRUE(display.event_vec[type] == read_bounded) << "event type " << type;

   display.qlen = QUEUE_BOUND;
   auto drop = [&display](int type, unsigned code) {
      xEvent wire;
      std::memset(&wire, 0, sizeof wire);
      wire.u.u.type = type;
      wire.u.u.detail = code;
      XEvent event;
      EXPECT_FALSE(display.event_vec[type]((Display *)&display, &event, &wire)) << "not queued";
   };
   events_read = 0;
   drop(MotionNotify, 9);
   drop(KeyPress, 38);
   EXPECT_EQ(game.keys_latched, 0u) << "a motion (whose detail is Esc's code), and the A key";
   struct {
      int scancode;
      unsigned code;
   } keys[] = {{KEY_ESC, 9}, {KEY_SPACE, 65}, {KEY_LEFT, 113}, {KEY_RIGHT, 114}};
   for (const auto &k : keys) {
      SCOPED_TRACE(k.scancode);
      drop(KeyPress, k.code);
      drop(KeyRelease, k.code);
      EXPECT_TRUE(key_held_or_tapped(k.scancode)) << "the tap is kept";
      EXPECT_FALSE(key_held_or_tapped(k.scancode)) << "and let go";
   }
   EXPECT_EQ(events_read, 0) << "nothing past the bound is queued";
}

}   // namespace
