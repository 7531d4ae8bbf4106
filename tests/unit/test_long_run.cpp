// An hour of play in one run, and a long stall in the middle of a game:
// every tick is run, and the state still keeps its rules afterwards.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "action/action.h"
#include "playfield/playfield.h"
#include "render/render.h"
#include "shell/loop.h"
#include "test_support.h"

namespace {

constexpr int HOUR_TICKS = 60 * 60 * 60;   // one hour at 60 ticks a second
constexpr int TICKS_PER_FRAME = 20;        // three frames a second of play
constexpr int SWEEP_TICKS = 160;           // 672 pixels: edge to edge and a little on
constexpr int STALL_TICKS = 36000;         // ten minutes of a stalled window

// 1024 lines of 79 bytes that shots hit but that can never lose the game:
// control bytes, tabs, 127 and bytes 128 to 255, UTF-8 pieces among them.
// The player so shoots, and hits while the text lasts, for the whole hour.
std::string full_text()
{
   std::string text;
   for (int line = 0; line < MAX_LINES; line++) {
      for (int column = 0; column < FIELD_COLS - 1; column++) {
         unsigned v = (unsigned)(line * 7 + column * 3) % 160;
         unsigned char c = v < 31 ? 1 + v : 96 + v;   // 1 to 31, then 127 to 255
         text += (char)(c == '\n' || c == '\r' ? '\t' : c);
      }
      text += '\n';
   }
   return text;
}

// A fresh game with the full text loaded, the player placed as start-up
// places it, frames drawn into memory bitmaps and no sound.
void start_game()
{
   reset_game();
   srand(52);
   create_test_bitmaps();
   std::string path = write_temp_file(full_text());
   game.text_path = path.c_str();
   load_text();
   game.text_path = "kx52.cpp";
   std::remove(path.c_str());
   game.player_x = WINDOW_W / 2;
   game.player_y = WINDOW_H - 20;
}

// Space held all the time; Right for one sweep, then Left for the next.
void press_keys_for(int tick)
{
   bool right = tick / SWEEP_TICKS % 2 == 0;
   key[KEY_RIGHT] = right;
   key[KEY_LEFT] = !right;
   key[KEY_SPACE] = 1;
}

// Lets go of every key the game reads, so later tests start with none held.
void release_keys()
{
   key[KEY_LEFT] = key[KEY_RIGHT] = key[KEY_SPACE] = 0;
}

// One turn of the main loop: the pending ticks, then a frame.
void play_turn(int pending)
{
   game.ticks = pending;
   clear_page();
   run_pending_ticks();
   draw_frame();
}

// The rules the state keeps however long the game ran.
void expect_state_whole()
{
   EXPECT_GE(game.next_shot, 0);
   EXPECT_LT(game.next_shot, MAX_SHOTS);
   EXPECT_GE(game.next_debris, 0);
   EXPECT_LT(game.next_debris, MAX_DEBRIS);
   EXPECT_GE(game.player_x, 0);
   EXPECT_LE(game.player_x, WINDOW_W);
   EXPECT_EQ(game.ticks, 0);
   // Every scroll step fed the next line of the text or a blank row.
   EXPECT_EQ(MAX_LINES - game.lines_left + game.blank_rows, game.frame_count / SCROLL_TICKS);
   for (int k = 0; k < MAX_LINES; k++)
      ASSERT_EQ(game.text_lines[k][FIELD_COLS - 1], 0) << "line " << k;
   for (int r = 0; r < FIELD_ROWS; r++)
      ASSERT_EQ(game.field[r][FIELD_COLS - 1], 0) << "row " << r;
   // Live shots sit between their firing point and the line they are
   // freed at; live particles inside the window, edges included.
   for (const SHOT &shot : game.shots) {
      if (shot.x == 0 && shot.y == 0)
         continue;
      ASSERT_GE(shot.y, SHOT_EXIT_Y);
      ASSERT_LE(shot.y, game.player_y + 8);
      ASSERT_GE(shot.x, 0);
      ASSERT_LE(shot.x, WINDOW_W);
   }
   for (const DEBRIS &d : game.debris) {
      if (d.x == 0 && d.y == 0)
         continue;
      ASSERT_GE(d.x, 0);
      ASSERT_LE(d.x, WINDOW_W);
      ASSERT_GE(d.y, 0);
      ASSERT_LE(d.y, WINDOW_H);
   }
}

TEST(LongRun, AnHourOfSweepingAndShootingKeepsTheStateWhole)
{
   start_game();
   for (int tick = 0; tick < HOUR_TICKS; tick += TICKS_PER_FRAME) {
      press_keys_for(tick);
      play_turn(TICKS_PER_FRAME);
   }
   release_keys();

   EXPECT_EQ(game.frame_count, HOUR_TICKS);
   EXPECT_EQ(game.lines_left, 0);
   EXPECT_EQ(game.game_over, 0) << "no printable byte, no loss";
   EXPECT_EQ(game.next_shot, HOUR_TICKS % MAX_SHOTS) << "one shot in every tick";
   expect_state_whole();
}

TEST(LongRun, AStallInTheMiddleOfAGameRunsEveryMissedTickBeforeTheNextFrame)
{
   start_game();
   for (int tick = 0; tick < 2000; tick += 4) {
      press_keys_for(tick);
      play_turn(4);
   }
   int ticks_before = game.frame_count;

   press_keys_for(0);
   play_turn(STALL_TICKS);
   release_keys();

   EXPECT_EQ(game.frame_count - ticks_before, STALL_TICKS);
   expect_state_whole();
}

}  // namespace
