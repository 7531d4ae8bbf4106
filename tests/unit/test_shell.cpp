// The logic tick and the running of pending ticks.
#include <thread>

#include <gtest/gtest.h>

#include "shell/loop.h"
#include "test_support.h"

namespace {

TEST(Shell, EveryCountedTickRunsOnceBeforeTheFrame)
{
   reset_game();
   for (int k = 0; k < 37; k++)
      timer_tick();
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
   reset_game();
   constexpr int COUNTED = 200000;
   std::thread timer([] {
      for (int k = 0; k < COUNTED; k++)
         timer_tick();
   });
   while (game.frame_count < COUNTED)
      run_pending_ticks();
   timer.join();
   run_pending_ticks();
   EXPECT_EQ(game.frame_count, COUNTED);
   EXPECT_EQ(game.ticks, 0);
}

}  // namespace
