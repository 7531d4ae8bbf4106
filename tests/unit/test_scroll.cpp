// The scroll schedule and the end of the game, driven through the tick.
#include <cstring>

#include <gtest/gtest.h>

#include "playfield/playfield.h"
#include "shell/loop.h"
#include "sound/effects.h"
#include "test_support.h"

namespace {

// Loads lines into the table as load_text would, first line first.
void set_text(std::initializer_list<const char *> lines)
{
   reset_game();
   install_fake_sounds();
   // lines_left is both the write index and the line count, so it must be 0 here. An empty string
   // still takes up a line; an empty list leaves the count at 0.
   for (const char *line : lines)
      strcpy((char *)game.text_lines[game.lines_left++], line);
}

void run_ticks(int count)
{
   for (int k = 0; k < count; k++)
      update_game();
}

int count_played(int effect)
{
   int n = 0;
   for (const PLAYED_SAMPLE &p : played_samples)
      n += p.effect == effect;
   return n;
}

TEST(Scroll, LinesEnterLastFirstAndReadInFileOrder)
{
   set_text({"first", "second", "third"});
   // Three scroll steps of eight ticks each: "third" enters row 0 first and is pushed down twice,
   // ending in row 2.
   run_ticks(8 * 3);
   EXPECT_STREQ((const char *)game.field[0], "first");
   EXPECT_STREQ((const char *)game.field[1], "second");
   EXPECT_STREQ((const char *)game.field[2], "third");
   EXPECT_EQ(game.lines_left, 0);
   EXPECT_EQ(game.blank_rows, 0);
   // With the table used up, the fourth step feeds a blank row and moves "first" from row 0 to row
   // 1.
   run_ticks(8);
   EXPECT_EQ(game.blank_rows, 1);
   EXPECT_STREQ((const char *)game.field[1], "first");
}

TEST(Scroll, ThePrintableByteLosesWhenItLeavesNotWhenItArrives)
{
   set_text({"x"});
   run_ticks(8 * 60);   // step 60 brings the line into the bottom row
   EXPECT_EQ(game.field[FIELD_ROWS - 1][0], 'x');
   EXPECT_EQ(game.game_over, 0);
   run_ticks(7);
   EXPECT_EQ(game.game_over, 0);
   run_ticks(1);        // step 61 pushes it out: tick 488
   EXPECT_EQ(game.game_over, 1);
   EXPECT_EQ(count_played(SFX_GAME_OVER), 1);
   EXPECT_EQ(played_samples[0].volume, 255);
   EXPECT_EQ(played_samples[0].pan, 128);
   EXPECT_EQ(played_samples[0].frequency, 200);
}

TEST(Scroll, AFullPrintableRowCountsOnceAndTheLossSoundsOnce)
{
   std::string full(79, '#');
   set_text({full.c_str(), full.c_str(), full.c_str()});
   // The rows leave in steps 61, 62 and 63. game_over rises by one per row, not per printable
   // cell, and only the first loss sounds.
   run_ticks(8 * 61);
   EXPECT_EQ(game.game_over, 1);
   run_ticks(8 * 2);
   EXPECT_EQ(game.game_over, 3);
   EXPECT_EQ(count_played(SFX_GAME_OVER), 1);
}

TEST(Scroll, BytesThatAreNotPrintableNeverLose)
{
   set_text({" \t\x01\x1f\x7f\x80\xa0\xff"});
   game.text_lines[0][20] = 200;   // behind a zero byte still counts as a cell
   run_ticks(8 * 70);
   EXPECT_EQ(game.game_over, 0);
}

TEST(Scroll, APrintableByteBehindAZeroByteStillLoses)
{
   set_text({""});
   game.text_lines[0][30] = 'k';
   run_ticks(8 * 61);
   EXPECT_EQ(game.game_over, 1);
}

TEST(Scroll, AnEmptyTextIsWonInStep61AndTheWinSoundsInTick489)
{
   set_text({});
   // Each step feeds a blank row here, so blank_rows equals the steps done: 487 ticks make 60
   // steps, tick 488 the 61st.
   run_ticks(8 * 61 - 1);
   EXPECT_EQ(game.blank_rows, 60);
   run_ticks(1);
   EXPECT_EQ(game.blank_rows, 61);
   EXPECT_EQ(count_played(SFX_WIN), 0);
   run_ticks(1);
   ASSERT_EQ(count_played(SFX_WIN), 1);
   EXPECT_EQ(played_samples.back().volume, 255);
   EXPECT_EQ(played_samples.back().pan, 128);
   EXPECT_EQ(played_samples.back().frequency, 1000);
   run_ticks(8 * 100);
   EXPECT_EQ(count_played(SFX_WIN), 1);
   EXPECT_EQ(game.game_over, 0);
}

TEST(Scroll, AfterALossTheTextStillPassesAndTheWinStillSoundsOnce)
{
   set_text({"a", "b"});
   run_ticks(8 * 61);
   ASSERT_EQ(game.game_over, 1);
   // "a" leaves in step 62. Blank rows start in step 3, so the 61st arrives in step 63, well
   // within these further steps.
   run_ticks(8 * 62);
   EXPECT_EQ(game.game_over, 2);
   EXPECT_GT(game.blank_rows, 60);
   EXPECT_EQ(count_played(SFX_WIN), 1);
   EXPECT_EQ(count_played(SFX_GAME_OVER), 1);
}

TEST(Scroll, AnErasedRowDoesNotLose)
{
   set_text({"ab"});
   run_ticks(8 * 60);
   // Blanked after the row arrives in step 60 and before it leaves in step 61, because the loss
   // depends on what the row holds on leaving.
   game.field[FIELD_ROWS - 1][0] = ' ';
   game.field[FIELD_ROWS - 1][1] = ' ';
   run_ticks(8);
   EXPECT_EQ(game.game_over, 0);
}

}  // namespace
