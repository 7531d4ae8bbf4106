// The X input, read by the main loop itself. Allegro reads X events in its
// one background thread, which also writes the sound out: a sound output
// that blocks (a stalled device, a full pipe) stops the keyboard with it,
// and Esc would never arrive. So each turn the main loop reads the events
// too; Allegro's display lock keeps the two readers apart.
//
// That thread reads at most 50 events every 10 ms. Faster input would pile
// up without bound, so the game does not ask X for the pointer events it
// never uses, and each turn it handles at most a frame's worth of events
// and drops the rest, taking the state of its keys from X afresh.
#include <allegro.h>

#include "shell/input.h"

#ifdef ALLEGRO_WITH_XWINDOWS
#include <initializer_list>
#include <xalleg.h>

#include "action/key_latch.h"

constexpr int INPUT_EVENTS_PER_TURN = 500;   // 30,000 a second at 60 turns
constexpr int EVENTS_PER_READ = 50;          // Allegro's batch, one more at most

// The events Allegro asks for on behalf of the mouse, which the game does
// not install: the pointer's motion, its buttons and its crossings.
constexpr long POINTER_EVENTS =
   PointerMotionMask | ButtonPressMask | ButtonReleaseMask | EnterWindowMask | LeaveWindowMask;

// The keys the game reads, with their X names.
static const struct {
   int scancode;
   KeySym sym;
} GAME_KEYS[] = {
   {KEY_ESC, XK_Escape}, {KEY_SPACE, XK_space}, {KEY_LEFT, XK_Left}, {KEY_RIGHT, XK_Right}};

// Stops the pointer's events at the server, for both of Allegro's windows;
// call once the window is open.
void ignore_pointer(void)
{
   if (!_xwin.display)
      return;
   XLOCK();
   for (Window window : {_xwin.wm_window, _xwin.window}) {
      XWindowAttributes now;
      if (window != None && XGetWindowAttributes(_xwin.display, window, &now))
         XSelectInput(_xwin.display, window, now.your_event_mask & ~POINTER_EVENTS);
   }
   XUNLOCK();
}

// Events already read from the server and not yet handled.
static int queued_events(void)
{
   XLOCK();
   int queued = XEventsQueued(_xwin.display, QueuedAlready);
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
   for (const auto &game_key : GAME_KEYS) {
      KeyCode code = XKeysymToKeycode(_xwin.display, game_key.sym);
      bool down = focused && code != 0 && (keymap[code / 8] >> (code % 8) & 1);
      if (down == (key[game_key.scancode] != 0))
         continue;
      key[game_key.scancode] = down;
      latch_key_event(down ? game_key.scancode : game_key.scancode | 0x80);
   }
   XUNLOCK();
}

// Drops every event read and not handled.
static void drop_queued_events(void)
{
   XEvent event;
   XLOCK();
   while (XEventsQueued(_xwin.display, QueuedAlready) > 0)
      XNextEvent(_xwin.display, &event);
   XUNLOCK();
}

// Handles up to a frame's worth of X events, as Allegro's own thread would;
// drops what is left beyond that and takes the keys' state from X.
void read_input(void)
{
   if (!_xwin.display)
      return;
   for (int handled = 0; handled < INPUT_EVENTS_PER_TURN; handled += EVENTS_PER_READ) {
      _xwin_handle_input();
      if (queued_events() == 0)
         return;
   }
   drop_queued_events();
   take_keys_from_server();
}

#else

// Other platforms read their input in threads that nothing else blocks.
void ignore_pointer(void)
{
}
void read_input(void)
{
}

#endif
