// The shutdown watch. Removing the sound waits for Allegro's background
// thread, and that thread may be blocked for ever writing to a sound output
// that takes nothing (a stalled device, a full pipe). The game counts the
// turns of that thread; when, while the sound is being removed, it has not
// turned for 0.3 s (it turns every 10 ms), the process ends itself as
// shutdown would have ended it, and the system reclaims what the library
// still holds.
#include <allegro.h>
#include <allegro/platform/aintunix.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <system_error>
#include <thread>

#include "shell/platform.h"

constexpr auto STALL_LIMIT = std::chrono::milliseconds(300);
constexpr auto STALL_LOOK = std::chrono::milliseconds(20);

static std::atomic<unsigned> background_turns;   // counted by the background thread
static std::atomic<bool> sound_removed;          // the wait on that thread is over

// Runs in Allegro's background thread at each of its turns, every 10 ms.
static void count_background_turn(int)
{
   background_turns++;
}

// Has Allegro's background thread count its turns; call after allegro_init.
void watch_background_thread(void)
{
   if (_unix_bg_man)
      _unix_bg_man->register_func(count_background_turn);
}

// Waits while the background thread turns, until the sound is removed;
// once the thread has stood still for the limit, ends the process as
// shutdown would have.
static void watch_shutdown(void)
{
   using clock = std::chrono::steady_clock;
   unsigned seen = background_turns;
   clock::time_point still_since = clock::now();
   while (!sound_removed) {
      std::this_thread::sleep_for(STALL_LOOK);
      unsigned now = background_turns;
      if (now != seen) {
         seen = now;
         still_since = clock::now();
      } else if (clock::now() - still_since >= STALL_LIMIT) {
         fprintf(stderr, "kx52: Allegro's background thread (the sound output) is stalled; "
                         "ending without shutting it down\n");
         end_at_once();
      }
   }
}

// Starts the watch as the sound is about to be removed; without a thread,
// shutdown is not bounded.
void start_shutdown_watch(void)
{
   try {
      std::thread(watch_shutdown).detach();
   } catch (const std::system_error &) {
   }
}

// The sound is removed: the watch ends.
void end_shutdown_watch(void)
{
   sound_removed = true;
}
