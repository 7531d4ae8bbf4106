// The logic tick and the running of pending ticks.
#include <chrono>
#include <csignal>
#include <thread>

#include <gtest/gtest.h>

#include "state/keys.h"
#include "shell/loop.h"
#include "state/platform.h"
#include "test_support.h"

namespace {

constexpr long long TICK_US = 16667;   // the timer's period, 1/60 s

TEST(Shell, EveryCountedTickRunsOnceBeforeTheFrame)
{
   reset_game();
   for (int k = 1; k <= 37; k++)
      count_tick(k * TICK_US);
   EXPECT_EQ(game.ticks, 37);

   run_pending_ticks();

   EXPECT_EQ(game.frame_count, 37);
   EXPECT_EQ(game.ticks, 0);
   run_pending_ticks();
   EXPECT_EQ(game.frame_count, 37) << "no pending tick runs no tick";
}

TEST(Shell, ALongStallRunsEveryMissedTick)
{
   reset_game();
   game.ticks = 36000;   // ten minutes of a stalled window
   run_pending_ticks();
   EXPECT_EQ(game.frame_count, 36000);
   EXPECT_EQ(game.ticks, 0);
}

// The timer counts ticks at its pace, or late and then several at once (a
// loaded machine); after a gap of its own clock (a stop, a suspend) the
// library counts every missed tick back to back, and 250 ms of them count.
TEST(Shell, ABurstOfTicksAfterAGapCountsAQuarterSecond)
{
   struct {
      const char *what;
      int before;   // ticks at the timer's pace first
      int burst;    // then, after their time, ticks back to back, 10 µs apart
      int after;    // then ticks at the pace again
      int counted;
   } cases[] = {
      {"at the pace", 120, 0, 0, 120},
      {"a 100 ms delay caught up", 10, 6, 10, 26},
      {"a gap of exactly 250 ms", 10, 15, 0, 25},
      {"a 4 s stop", 10, 240, 0, 25},
      {"a 10 s stop, then play goes on", 10, 600, 30, 55},
   };
   for (const auto &c : cases) {
      SCOPED_TRACE(c.what);
      reset_game();
      long long now = 0;
      for (int k = 0; k < c.before; k++)
         count_tick(now += TICK_US);
      for (int k = 0; k < c.burst; k++)
         count_tick(now += k == 0 ? c.burst * TICK_US : 10);
      for (int k = 0; k < c.after; k++)
         count_tick(now += TICK_US);
      EXPECT_EQ(game.ticks, c.counted);
   }
}

// The real handler counts at once what comes at the timer's pace.
TEST(Shell, TheTimerHandlerCountsEachTickAtItsPace)
{
   reset_game();
   for (int k = 0; k < 3; k++) {
      timer_tick();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
   }
   EXPECT_EQ(game.ticks, 3);
}

TEST(Shell, TheFirstScrollComesInTheEighthTick)
{
   reset_game();
   game.lines_left = 1;
   game.text_lines[0][0] = 'A';
   for (int tick = 1; tick <= 7; tick++) {
      update_game();
      ASSERT_EQ(game.field[0][0], 0) << "tick " << tick;
   }
   update_game();
   EXPECT_EQ(game.field[0][0], 'A');
   EXPECT_EQ(game.lines_left, 0);
}

TEST(Shell, TicksCountedDuringTheLoopAreNeitherLostNorRunTwice)
{
   DEADLINE lost_ticks_would_wait_for_ever(60);
   reset_game();
   constexpr int COUNTED = 200000;
   std::thread timer([] {
      for (int k = 1; k <= COUNTED; k++)
         count_tick(k * TICK_US);
   });
   while (game.frame_count < COUNTED)
      run_pending_ticks();
   timer.join();
   run_pending_ticks();
   EXPECT_EQ(game.frame_count, COUNTED);
   EXPECT_EQ(game.ticks, 0);
}

// Allegro's input thread taps Esc (press and release at once) again and
// again, each time once the main thread has looked: every tap is seen.
TEST(Shell, EveryTapFromTheInputThreadIsSeenOnce)
{
   DEADLINE a_lost_tap_would_wait_for_ever(60);
   reset_game();
   constexpr int TAPS = 2000;
   std::thread input([] {
      for (int k = 0; k < TAPS; k++) {
         latch_key_event(KEY_ESC);
         latch_key_event(KEY_ESC | 0x80);
         while (game.keys_latched != 0)
            std::this_thread::yield();
      }
   });
   int seen = 0;
   while (seen < TAPS)
      seen += key_held_or_tapped(KEY_ESC);
   input.join();
   EXPECT_EQ(seen, TAPS);
   EXPECT_FALSE(key_held_or_tapped(KEY_ESC)) << "no tap is seen twice";
}

// Stands in for Allegro's own handler, which allegro_init puts on SIGINT and
// SIGTERM between hold_quit_signals and catch_quit_signals.
void library_handler(int)
{
   _exit(9);
}

// Sets the quit signals up as main does, with the library's handler put in
// between; SIGINT is ignored at start.
void start_with_sigint_ignored()
{
   signal(SIGINT, SIG_IGN);
   hold_quit_signals();
   signal(SIGINT, library_handler);
   signal(SIGTERM, library_handler);
   catch_quit_signals();
}

// In play a quit signal only ends the loop; after shutdown the game ends by
// that same signal, so its parent sees it.
TEST(SignalsDeathTest, ASignalInPlayEndsTheLoopThenTheProcess)
{
   for (int sig : {SIGTERM, SIGHUP}) {
      SCOPED_TRACE(sig);
      EXPECT_EXIT(
         {
            reset_game();
            start_with_sigint_ignored();
            game.loop_running = true;
            raise(sig);
            if (game.quit_signal != sig)
               _exit(3);
            end_by_quit_signal();
            _exit(4);
         },
         ::testing::KilledBySignal(sig), "");
   }
}

// Before the loop there is nothing to shut down (start-up may wait in the
// opening of a FIFO): the signal ends the process at once.
TEST(SignalsDeathTest, ASignalInStartUpEndsTheProcessAtOnce)
{
   EXPECT_EXIT(
      {
         reset_game();
         start_with_sigint_ignored();
         raise(SIGTERM);
         _exit(3);
      },
      ::testing::KilledBySignal(SIGTERM), "");
}

// A signal ignored when the game started stays ignored, although the
// library put its handler on it.
TEST(SignalsDeathTest, ASignalIgnoredAtStartStaysIgnored)
{
   EXPECT_EXIT(
      {
         reset_game();
         start_with_sigint_ignored();
         game.loop_running = true;
         raise(SIGINT);
         end_by_quit_signal();
         _exit(game.quit_signal == 0 ? 0 : 3);
      },
      ::testing::ExitedWithCode(0), "");
}

}   // namespace
