// The shutdown watch. Removing the sound waits for the thread that writes
// it (Allegro's background thread, or the feeder of the game's own ALSA
// driver), and that thread may be blocked for ever writing to a sound
// output that takes nothing (a stalled device, a full pipe); or the output
// takes its sound so slowly (a reader at a tenth of the rate) that closing
// it, which writes out the rest of its buffer, takes seconds while that
// thread still turns. The game counts the turns of that thread; when, while
// the sound is being removed, it has not turned for 0.3 s (it turns every
// 10 ms, the feeder at least every 100 ms), or the removal has taken 0.7 s
// in all, the process ends itself
// with the status it would have had, and the system reclaims what the
// library still holds. The same watch covers an exit() made while the
// library is up (a text that cannot be opened), whose exit handler would
// remove the sound unwatched.
#include <allegro.h>
#include <allegro/platform/aintunix.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <system_error>
#include <thread>

#include "allegro-x11/alsa_digi.h"
#include "state/platform.h"

constexpr auto STALL_LIMIT = std::chrono::milliseconds(300);
constexpr auto REMOVAL_LIMIT = std::chrono::milliseconds(700);
constexpr auto STALL_LOOK = std::chrono::milliseconds(20);

static std::atomic<unsigned> background_turns;   // counted by the background thread
static std::atomic<bool> watching;               // a watch runs
static std::atomic<bool> sound_removed;          // the wait on that thread is over
static std::atomic<int> end_status;              // the status the process ends with

// Runs in Allegro's background thread at each of its turns, every 10 ms.
static void count_background_turn(int)
{
   background_turns++;
}

// Ends the process with the status it was ending with, saying why.
[[noreturn]] static void end_unfinished(const char *why)
{
   fprintf(stderr, "kx52: the sound output %s; ending without closing it\n", why);
   end_at_once(end_status);
   std::_Exit(end_status);
}

// Waits while the thread that writes the sound, counting TURNS, turns,
// until the sound is removed; once the thread has stood still for the
// stall limit, or the removal has outlasted its own, ends the process as
// shutdown would have.
static void watch_shutdown(const std::atomic<unsigned> *turns)
{
   using clock = std::chrono::steady_clock;
   unsigned seen = *turns;
   clock::time_point started = clock::now();
   clock::time_point still_since = started;
   while (!sound_removed) {
      std::this_thread::sleep_for(STALL_LOOK);
      unsigned now = *turns;
      if (now != seen) {
         seen = now;
         still_since = clock::now();
      } else if (clock::now() - still_since >= STALL_LIMIT) {
         end_unfinished("is stalled (the thread that writes it stands still)");
      }
      if (clock::now() - started >= REMOVAL_LIMIT)
         end_unfinished("takes its sound too slowly to be closed");
   }
}

// Starts the watch, once; without a thread, shutdown is not bounded.
void start_shutdown_watch(void)
{
   if (watching.exchange(true))
      return;
   bool feeder = digi_driver && digi_driver->id == DIGI_ALSA_PROMPT;
   try {
      std::thread(watch_shutdown, feeder ? &sound_feeder_turns : &background_turns).detach();
   } catch (const std::system_error &) {
   }
}

// The sound is removed: the watch ends.
void end_shutdown_watch(void)
{
   sound_removed = true;
}

// Runs in exit(), before Allegro's own exit handler (registered earlier by
// allegro_init), which would remove the sound unwatched: removes it here,
// watched, with the status exit() was given.
static void watch_exit(int status, void *)
{
   if (sound_removed)
      return;
   end_status = status;
   start_shutdown_watch();
   remove_sound();
   end_shutdown_watch();
}

// Has Allegro's background thread count its turns, and an exit() watched;
// call right after allegro_init.
void watch_background_thread(void)
{
   if (_unix_bg_man)
      _unix_bg_man->register_func(count_background_turn);
   on_exit(watch_exit, NULL);
}
