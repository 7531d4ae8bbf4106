// The desktop port's own pieces, without a display: its 15-bit colour
// conversion, the bound on Xlib's queue of input events, the window's
// monitor, work area and scale, and the Expose rectangle at a scale.
#include <cstring>
#include <initializer_list>
#include <vector>

#include <gtest/gtest.h>

#include "state/keys.h"
#include "state/platform.h"
#include "test_support.h"

#include "allegro-x11/x11_port.h"
#include <xalleg.h>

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

// The largest scale whose window and frame fit: the frame's room decides
// on a 1280 by 1024 monitor and on a 768-line laptop.
TEST(X11Port, AutoScaleLeavesRoomForTheFrame)
{
   const struct {
      int w, h, scale;
   } cases[] = {
      {1024, 768, 1},  {1280, 1024, 1}, {1366, 768, 1}, {1920, 1080, 2},     {1920, 1040, 2},
      {2560, 1440, 2}, {3840, 2160, 4}, {640, 480, 1},  {100000, 100000, 8},
   };
   for (const auto &c : cases)
      EXPECT_EQ(fitting_scale(c.w, c.h), c.scale) << c.w << "x" << c.h;
}

// The monitor under the pointer, else the primary, else the first.
TEST(X11Port, WindowOpensOnTheMonitorUnderThePointer)
{
   const AREA monitors[] = {{0, 0, 1920, 1080}, {1920, 0, 3840, 2160}};
   EXPECT_EQ(monitor_at(monitors, 2, 100, 100, 1), 0);
   EXPECT_EQ(monitor_at(monitors, 2, 1920, 1079, 0), 1);
   EXPECT_EQ(monitor_at(monitors, 2, 1000, 2000, 1), 1) << "below the first: the primary";
   EXPECT_EQ(monitor_at(monitors, 2, -1, -1, 0), 0);
   EXPECT_EQ(monitor_at(monitors, 2, -1, -1, 5), 0) << "a primary out of range: the first";
}

// A panel's strut takes its edge's room from the monitors it reaches into,
// and leaves the monitors beside it whole.
TEST(X11Port, PanelsTakeTheirRoomFromTheirOwnMonitor)
{
   const int screen_w = 5760, screen_h = 2160;
   // A 30-line panel along the bottom of the 1080-line monitor, whose
   // bottom is 1080 lines above the screen's.
   const long low_panel[12] = {0, 0, 0, 1110, 0, 0, 0, 0, 0, 0, 0, 1919};
   // A 40-line panel along the top of the second monitor only.
   const long top_panel[12] = {0, 0, 40, 0, 0, 0, 0, 0, 1920, 5759, 0, 0};
   const struct {
      const char *what;
      const long *strut;
      AREA monitor, want;
   } cases[] = {
      {"bottom panel, its monitor", low_panel, {0, 0, 1920, 1080}, {0, 0, 1920, 1050}},
      {"bottom panel, the other monitor", low_panel, {1920, 0, 3840, 2160}, {1920, 0, 3840, 2160}},
      {"top panel, its monitor", top_panel, {1920, 0, 3840, 2160}, {1920, 40, 3840, 2120}},
      {"top panel, the other monitor", top_panel, {0, 0, 1920, 1080}, {0, 0, 1920, 1080}},
   };
   for (const auto &c : cases) {
      SCOPED_TRACE(c.what);
      AREA area = c.monitor;
      cut_strut(&area, c.strut, screen_w, screen_h);
      EXPECT_EQ(area.x, c.want.x);
      EXPECT_EQ(area.y, c.want.y);
      EXPECT_EQ(area.w, c.want.w);
      EXPECT_EQ(area.h, c.want.h);
   }
}

// An Expose rectangle of the window, in the game's pixels, covers every
// game pixel the window's rectangle touches, and no more.
TEST(X11Port, ExposedRectangleCoversEveryTouchedGamePixel)
{
   const struct {
      int scale;
      AREA window, want;
   } cases[] = {
      {2, {0, 0, 1280, 960}, {0, 0, 640, 480}}, {2, {1, 1, 1, 1}, {0, 0, 1, 1}},
      {2, {3, 0, 2, 1}, {1, 0, 2, 1}},          {3, {2, 5, 4, 1}, {0, 1, 2, 1}},
      {4, {8, 8, 4, 4}, {2, 2, 1, 1}},
   };
   for (const auto &c : cases) {
      int x = c.window.x, y = c.window.y, w = c.window.w, h = c.window.h;
      window_to_game(&x, &y, &w, &h, c.scale);
      EXPECT_EQ(x, c.want.x) << "at scale " << c.scale;
      EXPECT_EQ(y, c.want.y) << "at scale " << c.scale;
      EXPECT_EQ(w, c.want.w) << "at scale " << c.scale;
      EXPECT_EQ(h, c.want.h) << "at scale " << c.scale;
   }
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
   // Allegro's keyboard driver maps X's key codes to its scancodes: each of
   // the game's keys and the A key have a code of their own.
   const struct {
      int scancode;
      unsigned code;
   } keys[] = {{KEY_ESC, 9}, {KEY_SPACE, 65}, {KEY_LEFT, 113}, {KEY_RIGHT, 114}};
   for (const auto &k : keys)
      _xwin.keycode_to_scancode[k.code] = k.scancode;
   _xwin.keycode_to_scancode[38] = KEY_A;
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
   for (const auto &k : keys) {
      SCOPED_TRACE(k.scancode);
      drop(KeyPress, k.code);
      drop(KeyRelease, k.code);
      EXPECT_TRUE(key_held_or_tapped(k.scancode)) << "the tap is kept";
      EXPECT_FALSE(key_held_or_tapped(k.scancode)) << "and let go";
   }
   EXPECT_EQ(events_read, 0) << "nothing past the bound is queued";
   std::memset(_xwin.keycode_to_scancode, 0, sizeof _xwin.keycode_to_scancode);
}

}   // namespace
