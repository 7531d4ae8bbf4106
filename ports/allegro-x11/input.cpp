// The X input, read by the main loop itself. Allegro reads X events in its
// one background thread, which also writes the sound out: a sound output
// that blocks (a stalled device, a full pipe) stops the keyboard with it,
// and Esc would never arrive. So each turn the main loop reads the events
// too; Allegro's display lock keeps the two readers apart.
//
// That thread handles at most 50 events every 10 ms, and every read from
// the server takes in all that has come. Faster input would pile up without
// bound, so the game does not ask X for the pointer events it never uses;
// input events beyond a bound on Xlib's queue are dropped as they are read;
// and a turn that finds more than a frame's worth of events waiting drops
// them all. After a drop the game takes the state of its keys from X.
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <initializer_list>
#include <mutex>
#include <system_error>
#include <thread>

// Xlibint.h defines min and max as macros: after the C++ library.
#include <X11/Xlibint.h>
#include <allegro.h>
#include <xalleg.h>

#include "allegro-x11/x11_port.h"
#include "state/game_state.h"
#include "state/keys.h"
#include "state/platform.h"

constexpr int INPUT_EVENTS_PER_TURN = 200;   // 12,000 a second at 60 turns
constexpr int EVENTS_PER_READ = 50;          // Allegro's batch, one more at most

// The events Allegro asks for on behalf of the mouse, which the game does
// not install: the pointer's motion, its buttons and its crossings.
constexpr long POINTER_EVENTS =
   PointerMotionMask | ButtonPressMask | ButtonReleaseMask | EnterWindowMask | LeaveWindowMask;

// The input events whose reading is bounded.
static const int INPUT_EVENT_TYPES[] = {KeyPress,     KeyRelease,  ButtonPress, ButtonRelease,
                                        MotionNotify, EnterNotify, LeaveNotify};

WIRE_TO_EVENT xlib_reader[EVENT_TYPE_LIMIT];   // Xlib's own, per type
static std::atomic<bool> input_dropped;        // since the last turn
static std::mutex reading;                     // one reader of the input at a time
static std::thread start_reader;               // reads it until the loop begins
static std::atomic<bool> start_reader_stop;

// Allegro's scancode of the X key CODE, as its keyboard driver maps it (the
// map it fills key[] by); 0 or less for a key it has not mapped.
static int scancode_of(unsigned code)
{
   constexpr unsigned CODES =
      sizeof _xwin.keycode_to_scancode / sizeof _xwin.keycode_to_scancode[0];
   return code < CODES ? _xwin.keycode_to_scancode[code] : 0;
}

// Whether X's KEYMAP holds down a key that Allegro maps to SCANCODE.
static bool held_in_keymap(const char *keymap, int scancode)
{
   for (unsigned code = 1; code < 256; code++)
      if (scancode_of(code) == scancode && (keymap[code / 8] >> (code % 8) & 1))
         return true;
   return false;
}

// Latches a press or release of one of the game's keys that is dropped, so
// that a tap shorter than a frame still counts; other events are let go.
static void keep_game_key(int type, unsigned code)
{
   if (type != KeyPress && type != KeyRelease)
      return;
   int scancode = scancode_of(code);
   if (scancode > 0)
      latch_key_event(type == KeyPress ? scancode : scancode | 0x80);
}

// Xlib's reading of one input event, refused once the queue is full: Xlib
// then puts the event back on its free list instead of queuing it. Runs
// inside Xlib, with the display locked, in whichever thread reads.
Bool read_bounded(Display *display, XEvent *event, xEvent *wire)
{
   int type = wire->u.u.type & 0x7f;
   if (XQLength(display) >= QUEUE_BOUND) {
      keep_game_key(type, wire->u.u.detail);
      input_dropped = true;
      return False;
   }
   return xlib_reader[type](display, event, wire);
}

// Reads the input every 20 ms until the main loop begins, so that Esc ends
// a start-up that waits on a silent text pipe even while the sound output
// holds Allegro's thread.
static void read_input_until_loop(void)
{
   while (!game.loop_running && !start_reader_stop) {
      read_input();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
   }
}

// Ends the start-up reader before exit() closes the library under it.
static void stop_start_reader(int, void *)
{
   start_reader_stop = true;
   if (start_reader.joinable())
      start_reader.join();
}

// Starts the start-up reader; without a thread Esc waits for the loop.
static void start_start_reader(void)
{
   try {
      start_reader = std::thread(read_input_until_loop);
      on_exit(stop_start_reader, NULL);
   } catch (const std::system_error &) {
   }
}

// Stops the pointer's events at the server, for both of Allegro's windows,
// bounds the input events Xlib queues, and reads the input until the loop
// begins; call once the window is open.
void limit_input(void)
{
   if (!_xwin.display)
      return;
   XLOCK();
   for (Window window : {_xwin.wm_window, _xwin.window}) {
      XWindowAttributes now;
      if (window != None && XGetWindowAttributes(_xwin.display, window, &now))
         XSelectInput(_xwin.display, window, now.your_event_mask & ~POINTER_EVENTS);
   }
   for (int type : INPUT_EVENT_TYPES)
      xlib_reader[type] = XESetWireToEvent(_xwin.display, type, read_bounded);
   XUNLOCK();
   start_start_reader();
}

// Events waiting: those already read, and what the server has sent since
// (read without waiting on it).
static int queued_events(void)
{
   XLOCK();
   int queued = XEventsQueued(_xwin.display, QueuedAfterReading);
   XUNLOCK();
   return queued;
}

// Sets the game's keys to what X says is held now, as the keyboard handler
// would have: a key held while its events were dropped is pressed, one let
// go is released. Keys count only while the window has the focus.
static void take_keys_from_server(void)
{
   char keymap[32];
   Window focus;
   int revert;
   XLOCK();
   XQueryKeymap(_xwin.display, keymap);
   XGetInputFocus(_xwin.display, &focus, &revert);
   bool focused = focus == _xwin.window || focus == _xwin.wm_window;
   for (const WATCHED_KEY &watched : WATCHED_KEYS) {
      bool down = focused && held_in_keymap(keymap, watched.scancode);
      if (down == (key[watched.scancode] != 0))
         continue;
      key[watched.scancode] = down;
      latch_key_event(down ? watched.scancode : watched.scancode | 0x80);
   }
   XUNLOCK();
}

// Drops every event read and not handled, keeping the game's key taps.
static void drop_queued_events(void)
{
   XEvent event;
   XLOCK();
   while (XEventsQueued(_xwin.display, QueuedAlready) > 0) {
      XNextEvent(_xwin.display, &event);
      keep_game_key(event.type, event.xkey.keycode);
   }
   XUNLOCK();
}

// Handles the X events that have come, as Allegro's own thread would, when
// they are no more than a frame's worth; drops them all when they are more,
// and takes the keys' state from X instead. Handling an event costs far
// more than dropping it, so the game keeps up with any flood.
void read_input(void)
{
   std::lock_guard<std::mutex> one_reader(reading);
   if (!_xwin.display)
      return;
   if (queued_events() > INPUT_EVENTS_PER_TURN) {
      drop_queued_events();
      input_dropped = true;
   }
   if (input_dropped.exchange(false)) {
      take_keys_from_server();
      return;
   }
   // Each read handles up to 50 events, after reading what has come since.
   for (int handled = 0; handled < INPUT_EVENTS_PER_TURN; handled += EVENTS_PER_READ) {
      _xwin_handle_input();
      if (queued_events() == 0)
         return;
   }
}
