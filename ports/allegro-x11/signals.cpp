// The signals that end the game. Allegro's X11 port puts its own handler on
// SIGINT and SIGTERM in allegro_init: it shuts the library down inside the
// handler, which can abort when the main loop holds a lock, and it replaces
// a disposition the game was started with, so an ignored SIGINT crashed the
// game. Here the handler only notes the signal; the main loop ends at its
// next turn, shutdown runs in the main thread, and the signal is raised
// again with its default action.
//
// A signal in play is given two seconds for that; a main loop held inside
// Xlib by a display that does not answer would never see it, and the
// process then ends by the signal all the same.
//
// While allegro_init runs the signals are held, and a thread of the game's
// own takes them: the display may not answer (a stopped X server, a socket
// that accepts and never replies) and allegro_init then waits for ever,
// so a signal must end the process from outside the main thread.
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <pthread.h>
#include <semaphore.h>
#include <system_error>
#include <thread>

#include "state/game_state.h"
#include "state/platform.h"

static const int QUIT_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int QUIT_SIGNAL_COUNT = sizeof QUIT_SIGNALS / sizeof QUIT_SIGNALS[0];

static bool ignored_at_start[QUIT_SIGNAL_COUNT];   // SIG_IGN when the game began
static sigset_t mask_at_start;                     // the main thread's mask then
static sigset_t held_signals;                      // the quit signals not ignored
static std::thread start_watch;                    // takes them during allegro_init
static std::atomic<bool> start_watch_stop;
static sem_t quit_noted;   // posted by the handler, taken by the end watch
constexpr auto QUIT_LIMIT = std::chrono::seconds(2);

// Ends the process by SIG with its default action, from a thread that has
// SIG blocked: the thread unblocks it for itself and raises it there.
[[noreturn]] static void die_by_signal(int sig)
{
   signal(sig, SIG_DFL);
   sigset_t just_this;
   sigemptyset(&just_this);
   sigaddset(&just_this, sig);
   pthread_sigmask(SIG_UNBLOCK, &just_this, NULL);
   for (;;)
      raise(sig);
}

// The start-up watch: waits for a held quit signal in slices of 20 ms until
// told to stop; one that comes ends the process, as it would before the
// game has anything to shut down.
static void watch_start(void)
{
   const struct timespec slice = {0, 20 * 1000 * 1000};
   while (!start_watch_stop) {
      int sig = sigtimedwait(&held_signals, NULL, &slice);
      if (sig > 0)
         die_by_signal(sig);
   }
}

// Notes a signal for the main loop. Before the loop runs there is nothing of
// the game's to shut down, and start-up may be blocked in an open() of a
// FIFO: the signal then ends the process at once with its default action.
static void on_quit_signal(int sig)
{
   if (!game.loop_running) {
      signal(sig, SIG_DFL);
      raise(sig);   // delivered as soon as this handler returns
      return;
   }
   int none = 0;
   game.quit_signal.compare_exchange_strong(none, sig);
   sem_post(&quit_noted);
}

// The end watch: once a signal is noted, gives the game QUIT_LIMIT to end
// by itself, then ends the process by the signal. The main loop may be held
// inside Xlib by a display that does not answer (a stopped X server), and
// would then never see the signal.
static void watch_end(void)
{
   while (sem_wait(&quit_noted) != 0) {
   }
   std::this_thread::sleep_for(QUIT_LIMIT);
   die_by_signal(game.quit_signal);
}

// Starts the end watch; without a thread, a held loop holds the signal too.
static void start_end_watch(void)
{
   sem_init(&quit_noted, 0, 0);
   try {
      std::thread(watch_end).detach();
   } catch (const std::system_error &) {
   }
}

// Blocks the quit signals until catch_quit_signals, so none reaches
// Allegro's handler, notes which were ignored, and starts the thread that
// takes the others meanwhile; call before allegro_init, whose threads are
// then born with the signals blocked.
void hold_quit_signals(void)
{
   sigset_t quit;
   sigemptyset(&quit);
   sigemptyset(&held_signals);
   for (int k = 0; k < QUIT_SIGNAL_COUNT; k++) {
      struct sigaction now;
      sigaction(QUIT_SIGNALS[k], NULL, &now);
      ignored_at_start[k] = now.sa_handler == SIG_IGN;
      sigaddset(&quit, QUIT_SIGNALS[k]);
      // A blocked signal is kept pending even when ignored: only those
      // not ignored are taken.
      if (!ignored_at_start[k])
         sigaddset(&held_signals, QUIT_SIGNALS[k]);
   }
   pthread_sigmask(SIG_BLOCK, &quit, &mask_at_start);
   // A write to an X server that has gone then fails with EPIPE and reaches
   // Xlib's I/O error handler, which ends the game with its line and status
   // 1, instead of killing the game by SIGPIPE (status 141).
   signal(SIGPIPE, SIG_IGN);
   start_watch_stop = false;
   try {
      start_watch = std::thread(watch_start);
   } catch (const std::system_error &) {
      // Without the thread a signal waits for allegro_init, as it did.
   }
}

// Stops the start-up watch, puts the game's handler on each quit signal, or
// leaves it ignored as it was at start, then unblocks them; a signal still
// pending is then handled at once. Call right after allegro_init.
void catch_quit_signals(void)
{
   start_watch_stop = true;
   if (start_watch.joinable())
      start_watch.join();
   start_end_watch();
   for (int k = 0; k < QUIT_SIGNAL_COUNT; k++) {
      struct sigaction action = {};
      action.sa_handler = ignored_at_start[k] ? SIG_IGN : on_quit_signal;
      sigemptyset(&action.sa_mask);
      action.sa_flags = SA_RESTART;
      sigaction(QUIT_SIGNALS[k], &action, NULL);
   }
   pthread_sigmask(SIG_SETMASK, &mask_at_start, NULL);
}

// After shutdown: ends the process by the signal that ended the loop, if
// one did, with the signal's default action.
void end_by_quit_signal(void)
{
   int sig = game.quit_signal;
   if (sig != 0)
      die_by_signal(sig);
}

// Ends the process now, skipping whatever shutdown is left: by the signal
// that ended the loop, if one did, else with STATUS.
void end_at_once(int status)
{
   end_by_quit_signal();
   std::_Exit(status);
}
