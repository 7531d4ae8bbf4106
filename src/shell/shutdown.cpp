// Shutdown after the loop. Removing the sound waits for Allegro's background
// thread, and that thread may be blocked for ever writing to a sound output
// that takes nothing (a stalled device, a full pipe). A watch therefore ends
// the process itself when shutdown has not finished in half a second:
// whatever the library still holds, the system reclaims at exit.
#include <allegro.h>

#include "shell/shutdown.h"
#include "shell/signals.h"

#ifdef ALLEGRO_UNIX
#include <chrono>
#include <cstdio>
#include <system_error>
#include <thread>

constexpr auto SHUTDOWN_LIMIT = std::chrono::milliseconds(500);

// Waits out the limit, then ends the process as shutdown would have.
static void watch_shutdown(void)
{
   std::this_thread::sleep_for(SHUTDOWN_LIMIT);
   fprintf(stderr, "kx52: the library did not shut down within 0.5 s (is the sound "
                   "output stalled?); ending without it\n");
   end_at_once();
}

// Starts the watch; without a thread, shutdown is not bounded.
static void start_shutdown_watch(void)
{
   try {
      std::thread(watch_shutdown).detach();
   } catch (const std::system_error &) {
   }
}

#else

// Windows' sound and input run in threads of their own.
static void start_shutdown_watch(void)
{
}

#endif

// Removes the timer and the sound and closes the library, then ends the
// process by the signal that ended the loop, if one did.
void shut_down(void)
{
   start_shutdown_watch();
   remove_timer();
   remove_sound();
   allegro_exit();
   end_by_quit_signal();
}
