// The player's movement and firing, the shots' flight and hits, and the
// debris the hits throw.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "action/action.h"
#include "shell/loop.h"
#include "sound/effects.h"
#include "state/keys.h"
#include "test_support.h"

namespace {

// A clean game with the player at its start and every effect recorded.
class Action : public ::testing::Test {
 protected:
   void SetUp() override
   {
      reset_game();
      install_fake_sounds();
      game.player_x = 320;
      game.player_y = 460;
   }

   void TearDown() override { hold_keys(false, false, false); }

   static void hold_keys(bool left, bool right, bool space)
   {
      key[KEY_LEFT] = left;
      key[KEY_RIGHT] = right;
      key[KEY_SPACE] = space;
   }
};

using Movement = Action;
using Firing = Action;
using Hits = Action;
using Debris = Action;

int count_played(int effect)
{
   int n = 0;
   for (const PLAYED_SAMPLE &p : played_samples)
      n += p.effect == effect;
   return n;
}

void run_ticks(int count)
{
   for (int k = 0; k < count; k++)
      update_game();
}

// Puts a shot into a slot so that the next shot pass moves it to (x, y).
void aim_shot(int slot, float x, float y, float vy = -4)
{
   game.shots[slot] = {x, y - vy, vy};
}

bool is_free(const SHOT &s)
{
   return s.x == 0 && s.y == 0;
}

bool is_free(const DEBRIS &d)
{
   return d.x == 0 && d.y == 0;
}

// The spread value that one draw of rand() gives.
double spread(int r)
{
   return (r % 2048) / 1024.0 - 1.0;
}

// Seeds rand() and skips draws so that, of the draws that follow, the one
// numbered `nth` (from 0) is `value` mod 2048.
void seed_for_draw(int nth, int value)
{
   srand(1);
   for (int k = 0; k < nth; k++)
      rand();
   long skip = 0;
   while (rand() % 2048 != value)
      skip++;
   srand(1);
   for (long k = 0; k < skip; k++)
      rand();
}

TEST_F(Movement, ArrowsMoveLeftFirstAndClampAfterBothMoves)
{
   struct CASE {
      const char *name;
      float start;
      bool left, right;
      float expected;
   };
   const CASE cases[] = {
      {"left", 320, true, false, 315.8f},
      {"right", 320, false, true, 324.2f},
      {"none", 100.5f, false, false, 100.5f},
      {"both cancel", 320, true, true, 320},
      // Clamping between the two moves would give 4.2 here.
      {"both near the left edge", 2, true, true, 2},
      // -4.2 rounded to float, plus 4.2 in double: not quite 0 again.
      {"both at the left edge", 0, true, true, 0x1.99999ap-23f},
      // Right first, clamped before Left, would leave 635.8.
      {"both at the right edge", 640, true, true, 640},
      {"left clamps to 0", 2, true, false, 0},
      {"left held at 0", 0, true, false, 0},
      {"right clamps to 640", 638, false, true, 640},
      {"right held at 640", 640, false, true, 640},
      // The step is taken in double and rounded once: in float arithmetic
      // this one rounds to 0x1.99598p+0 (the walk back to 0 reaches it).
      {"left, rounded from double", 0x1.73232cp+2f, true, false, 0x1.99597cp+0f},
   };
   for (const CASE &c : cases) {
      SCOPED_TRACE(c.name);
      game.player_x = c.start;
      hold_keys(c.left, c.right, false);
      move_player();
      EXPECT_EQ(game.player_x, c.expected);
      EXPECT_GE(game.player_x, 0.0f);
      EXPECT_LE(game.player_x, 640.0f);
   }
}

// Each step is player_x +/- 4.2 in double, stored as a float: the walk
// across the window and back matches that rule bit for bit, and the points
// pinned here by value catch a rule the test's own loop would share.
TEST_F(Movement, AWalkAcrossAndBackRoundsEveryStepToFloat)
{
   struct LEG {
      bool left;
      int ticks;
   };
   const LEG legs[] = {{false, 80}, {true, 160}, {false, 160}};
   float expected = 320;
   int tick = 0;
   for (const LEG &leg : legs) {
      hold_keys(leg.left, !leg.left, false);
      for (int k = 0; k < leg.ticks; k++, tick++) {
         update_game();
         expected = (float)(expected + (leg.left ? -4.2 : 4.2));
         expected = std::min(std::max(expected, 0.0f), 640.0f);
         ASSERT_EQ(game.player_x, expected) << "tick " << tick;
         if (tick == 75) {
            EXPECT_EQ(game.player_x, 0x1.3f99b8p+9f) << "the last step before 640";
         } else if (tick == 76) {
            EXPECT_EQ(game.player_x, 640.0f) << "clamped";
         } else if (tick == 80) {
            EXPECT_EQ(game.player_x, 0x1.3de666p+9f) << "the first step back, 635.8";
         } else if (tick == 231) {
            EXPECT_EQ(game.player_x, 0x1.99597cp+0f) << "rounded from double, not float";
         }
      }
   }
   EXPECT_EQ(game.player_x, 640.0f);
}

TEST_F(Firing, SpaceFiresOneShotInEveryTick)
{
   hold_keys(false, false, true);
   for (int tick = 0; tick < 60; tick++) {
      update_game();
      ASSERT_EQ(game.next_shot, tick + 1);
      EXPECT_EQ(game.shots[tick].x, 320.0f) << "tick " << tick;
      EXPECT_GT(game.shots[tick].y, 440.0f) << "tick " << tick;
   }
   EXPECT_EQ(count_played(SFX_SHOT), 60);
}

// Keys as the keyboard callback reports them between two ticks: a tap (press
// and release) counts once, however short; a hold acts in every tick as
// before, and the presses X repeats during a hold leave nothing behind.
TEST_F(Firing, TapsActOnceAndHoldsAsBefore)
{
   struct CASE {
      const char *name;
      int scancode;
      bool repeated;   // held through the first tick, repeats included
      int shots;       // after four ticks
      float player_x;
   };
   const CASE cases[] = {
      {"Space tap", KEY_SPACE, false, 1, 320},
      {"Left tap", KEY_LEFT, false, 0, 315.8f},
      {"Right tap", KEY_RIGHT, false, 0, 324.2f},
      {"Space held one tick, with repeats", KEY_SPACE, true, 1, 320},
      {"Left held one tick, with repeats", KEY_LEFT, true, 0, 315.8f},
   };
   for (const CASE &c : cases) {
      SCOPED_TRACE(c.name);
      SetUp();
      latch_key_event(c.scancode);
      key[c.scancode] = 1;
      if (c.repeated) {
         update_game();
         latch_key_event(c.scancode);
         latch_key_event(c.scancode);
      }
      key[c.scancode] = 0;
      latch_key_event(c.scancode | 0x80);
      run_ticks(c.repeated ? 3 : 4);
      EXPECT_EQ(count_played(SFX_SHOT), c.shots);
      EXPECT_EQ(game.player_x, c.player_x);
   }
}

TEST_F(Firing, NothingIsFiredAfterALossButThePlayerStillMoves)
{
   game.game_over = 1;
   hold_keys(true, false, true);
   run_ticks(10);
   EXPECT_TRUE(played_samples.empty());
   EXPECT_EQ(game.next_shot, 0);
   for (const SHOT &s : game.shots)
      ASSERT_TRUE(is_free(s));
   EXPECT_NEAR(game.player_x, 320 - 42, 1e-3);
}

TEST_F(Firing, EveryShotStartsWithinTheSpread)
{
   hold_keys(false, false, true);
   srand(11);
   for (int k = 0; k < 5000; k++) {
      int slot = game.next_shot;
      fire_shots();
      const SHOT &s = game.shots[slot];
      ASSERT_EQ(s.x, 320.0f);
      ASSERT_GE(s.y, 452.0f);
      ASSERT_LE(s.y, 467.9921875f);
      ASSERT_GE(s.vy, -11.1f);
      ASSERT_LE(s.vy, -3.7036f);
   }
}

TEST_F(Firing, TheSpreadReachesBothEnds)
{
   // The shot sound draws two numbers, then the start and the speed one each.
   struct CASE {
      int nth, value;
      float SHOT::*field;
      float expected;
   };
   const CASE cases[] = {
      {2, 0, &SHOT::y, 452.0f},
      {2, 2047, &SHOT::y, 467.9921875f},
      {3, 0, &SHOT::vy, (float)(-11.1)},
      {3, 2047, &SHOT::vy, (float)(3.7 * 1023 / 1024 - 7.4)},
      // Computed in double and rounded once; float arithmetic gives
      // -0x1.df9ccep+1 here.
      {3, 2035, &SHOT::vy, -0x1.df9cccp+1f},
   };
   hold_keys(false, false, true);
   for (const CASE &c : cases) {
      SCOPED_TRACE(testing::Message() << "draw " << c.nth << " = " << c.value);
      seed_for_draw(c.nth, c.value);
      int slot = game.next_shot;
      fire_shots();
      EXPECT_EQ(game.shots[slot].*c.field, c.expected);
   }
}

TEST_F(Firing, TheShotSoundDrawsFirstAndTheShotMovesInItsOwnTick)
{
   srand(5);
   int frequency = rand() % 400 + 800;
   int volume = rand() % 20 + 10;
   float y = (float)(460 + 8 * spread(rand()));
   float vy = (float)(3.7 * spread(rand()) - 7.4);

   srand(5);
   hold_keys(false, false, true);
   update_game();

   ASSERT_EQ(played_samples.size(), 1u);
   EXPECT_EQ(played_samples[0].effect, SFX_SHOT);
   EXPECT_EQ(played_samples[0].frequency, frequency);
   EXPECT_EQ(played_samples[0].volume, volume);
   EXPECT_EQ(played_samples[0].loop, 0);
   EXPECT_EQ(game.shots[0].x, 320.0f);
   EXPECT_EQ(game.shots[0].vy, vy);
   EXPECT_EQ(game.shots[0].y, y + vy) << "moved in the tick it was fired";
}

TEST_F(Firing, TheShotPanFollowsThePlayerAfterItsMove)
{
   struct CASE {
      float player_x;
      bool right;
      int pan;
   };
   const CASE cases[] = {
      {0, false, 448},
      {320, false, 128},
      {640, false, -192},
      {100.7f, false, 347},
      {320, true, 123},   // 448 - 324.2, truncated
   };
   for (const CASE &c : cases) {
      SCOPED_TRACE(c.player_x);
      played_samples.clear();
      game.player_x = c.player_x;
      hold_keys(false, c.right, true);
      move_player();
      fire_shots();
      ASSERT_EQ(played_samples.size(), 1u);
      EXPECT_EQ(played_samples[0].pan, c.pan);
   }
}

// In a tick the player moves first and then fires, from where it now stands:
// the shot's pan and column are those of the new position.
TEST_F(Firing, ATickFiresFromWhereItsMoveLeftThePlayer)
{
   hold_keys(false, true, true);
   update_game();
   ASSERT_EQ(played_samples.size(), 1u);
   EXPECT_EQ(played_samples[0].pan, 123) << "448 - 324.2, truncated";
   EXPECT_EQ(game.shots[0].x, 324.2f);
}

TEST_F(Firing, The1025thShotTakesSlot0WhileItsShotIsInFlight)
{
   hold_keys(false, false, true);
   for (int k = 0; k < MAX_SHOTS; k++)
      fire_shots();
   EXPECT_EQ(game.next_shot, 0);
   EXPECT_FALSE(is_free(game.shots[0]));
   game.player_x = 77;
   fire_shots();
   EXPECT_EQ(game.shots[0].x, 77.0f);
   EXPECT_EQ(game.shots[1].x, 320.0f);
   EXPECT_EQ(game.next_shot, 1);
}

TEST_F(Firing, AShotFiredAtTheLeftEdgeIsInFlight)
{
   game.player_x = 0;
   hold_keys(false, false, true);
   update_game();
   hold_keys(false, false, false);
   const SHOT s = game.shots[0];
   EXPECT_EQ(s.x, 0.0f);
   EXPECT_NE(s.y, 0.0f);
   update_game();
   EXPECT_EQ(game.shots[0].y, s.y + s.vy) << "still moved by the shot pass";
}

TEST_F(Hits, EveryByteButZeroAndSpaceIsATarget)
{
   const unsigned char targets[] = {'A', '~', '!', '\t', 1, 31, 127, 128, 200, 255};
   const unsigned char never[] = {0, ' '};
   for (unsigned char byte : targets) {
      SCOPED_TRACE((int)byte);
      SetUp();
      game.field[10][20] = byte;
      aim_shot(0, 163, 84);
      move_shots();
      EXPECT_EQ(game.field[10][20], ' ');
      EXPECT_EQ(game.next_debris, DEBRIS_PER_HIT);
      EXPECT_EQ(count_played(SFX_HIT), DEBRIS_PER_HIT);
   }
   for (unsigned char byte : never) {
      SCOPED_TRACE((int)byte);
      SetUp();
      game.field[10][20] = byte;
      aim_shot(0, 163, 84);
      move_shots();
      EXPECT_EQ(game.field[10][20], byte);
      EXPECT_EQ(game.next_debris, 0);
      EXPECT_TRUE(played_samples.empty());
   }
}

// Fills the whole field with one byte, so that any cell a faulty hit test
// looks at, inside the rows or past their ends, would be erased.
void fill_field(unsigned char byte)
{
   memset(game.field, byte, sizeof game.field);
}

// The cells that are no longer `byte`, as row * FIELD_COLS + column.
std::vector<int> changed_cells(unsigned char byte)
{
   std::vector<int> cells;
   for (int r = 0; r < FIELD_ROWS; r++)
      for (int c = 0; c < FIELD_COLS; c++)
         if (game.field[r][c] != byte)
            cells.push_back(r * FIELD_COLS + c);
   return cells;
}

TEST_F(Hits, TheCellUnderTheNewPositionIsTestedWithinRowsAndColumns)
{
   struct CASE {
      float x, y;
      int row, column;   // -1: nothing is hit
   };
   const CASE cases[] = {
      {0, 84, 10, 0},
      {631.9f, 84, 10, 78},
      {632, 84, -1, -1},      // column 79 never holds a character
      {639.99f, 84, -1, -1},
      {640, 84, -1, -1},      // column 80 lies past the row
      {43, 0.5f, 0, 5},
      {43, -7.5f, 0, 5},      // truncation toward zero: still row 0
      {43, -8, -1, -1},
      {43, -20, -1, -1},
      {43, 7.99f, 0, 5},
      {43, 8, 1, 5},
      {43, 479.5f, 59, 5},
      {43, 480, -1, -1},
   };
   for (const CASE &c : cases) {
      SCOPED_TRACE(testing::Message() << "x " << c.x << " y " << c.y);
      SetUp();
      fill_field('A');
      aim_shot(0, c.x, c.y);
      move_shots();
      std::vector<int> changed = changed_cells('A');
      if (c.row < 0) {
         EXPECT_TRUE(changed.empty());
         EXPECT_EQ(game.next_debris, 0);
         continue;
      }
      ASSERT_EQ(changed.size(), 1u);
      EXPECT_EQ(changed[0], c.row * FIELD_COLS + c.column);
      EXPECT_EQ(game.field[c.row][c.column], ' ');
   }
}

TEST_F(Hits, AShotErasesOneCellPerTickAndClimbsOn)
{
   for (int row = 6; row <= 10; row++)
      game.field[row][5] = 'A' + row;
   game.shots[0] = {43, 92, -16};   // row 11, then 9, then 7
   move_shots();
   EXPECT_EQ(game.field[9][5], ' ');
   EXPECT_EQ(game.field[10][5], 'A' + 10) << "passed over, never tested";
   EXPECT_EQ(game.next_debris, DEBRIS_PER_HIT);
   move_shots();
   EXPECT_EQ(game.field[7][5], ' ');
   EXPECT_EQ(game.field[8][5], 'A' + 8);
   EXPECT_EQ(game.field[6][5], 'A' + 6);
   EXPECT_EQ(game.next_debris, 2 * DEBRIS_PER_HIT);
   EXPECT_EQ(game.shots[0].y, 60.0f);
   EXPECT_EQ(game.shots[0].x, 43.0f);
}

TEST_F(Hits, OfTwoShotsInOneCellTheLowerSlotHits)
{
   game.field[10][20] = 'A';
   aim_shot(7, 165, 86);
   aim_shot(3, 163, 84);
   move_shots();
   EXPECT_EQ(game.field[10][20], ' ');
   EXPECT_EQ(game.next_debris, DEBRIS_PER_HIT) << "the second shot found a space";
   for (int k = 0; k < DEBRIS_PER_HIT; k++) {
      EXPECT_EQ(game.debris[k].x, 163.0f);
      EXPECT_EQ(game.debris[k].y, 84.0f);
   }
   EXPECT_FALSE(is_free(game.shots[3]));
   EXPECT_FALSE(is_free(game.shots[7]));
}

TEST_F(Hits, AShotIsFreedOnlyBelowTheExitLine)
{
   struct CASE {
      float y;
      bool freed;
   };
   const CASE cases[] = {{-49.5f, false}, {-50, false}, {-50.5f, true}, {-60, true}};
   for (const CASE &c : cases) {
      SCOPED_TRACE(c.y);
      aim_shot(0, 100, c.y);
      move_shots();
      EXPECT_EQ(is_free(game.shots[0]), c.freed);
      EXPECT_EQ(game.shots[0].vy, -4.0f) << "vy is kept either way";
   }
}

TEST_F(Hits, AHitThrowsEightParticlesAndEightSoundsWhileNotLost)
{
   struct CASE {
      int column, game_over, sounds, pan;
   };
   const CASE cases[] = {
      {0, 0, 8, 168}, {40, 0, 8, 128}, {78, 0, 8, 90}, {40, 1, 0, 0},
   };
   for (const CASE &c : cases) {
      SCOPED_TRACE(testing::Message() << "column " << c.column << " lost " << c.game_over);
      SetUp();
      game.game_over = c.game_over;
      game.field[3][c.column] = 'x';
      float x = c.column * 8 + 4.5f;
      aim_shot(0, x, 28);
      move_shots();
      EXPECT_EQ(game.next_debris, DEBRIS_PER_HIT);
      for (int k = 0; k < DEBRIS_PER_HIT; k++) {
         EXPECT_EQ(game.debris[k].x, x);
         EXPECT_EQ(game.debris[k].y, 28.0f);
      }
      ASSERT_EQ((int)played_samples.size(), c.sounds);
      for (const PLAYED_SAMPLE &p : played_samples) {
         EXPECT_EQ(p.effect, SFX_HIT);
         EXPECT_EQ(p.pan, c.pan);
         EXPECT_EQ(p.loop, 0);
      }
      EXPECT_FALSE(is_free(game.shots[0])) << "a hit does not stop the shot";
   }
}

TEST_F(Hits, EachParticleDrawsItsTwoNumbersBeforeItsSoundDrawsTwo)
{
   game.field[3][12] = 'x';
   aim_shot(0, 100, 28);
   srand(99);
   move_shots();

   srand(99);
   ASSERT_EQ(played_samples.size(), 8u);
   for (int k = 0; k < DEBRIS_PER_HIT; k++) {
      SCOPED_TRACE(k);
      float angle = (float)((rand() % 2048) * M_PI / 1024);
      float speed = (float)(2 * ((rand() % 2048) / 1024.0 + 1));
      int frequency = rand() % 400 + 800;
      int volume = rand() % 20 + 10;
      EXPECT_EQ(game.debris[k].vx, (float)(cos(angle) * speed));
      EXPECT_EQ(game.debris[k].vy, (float)(sin(angle) * speed));
      EXPECT_EQ(game.debris[k].brightness, 255.0f);
      EXPECT_EQ(played_samples[k].frequency, frequency);
      EXPECT_EQ(played_samples[k].volume, volume);
   }
}

TEST_F(Debris, ParticlesMakeTheirFirstMoveInTheTickOfTheHit)
{
   game.field[10][20] = 'A';
   aim_shot(0, 163, 84);
   update_game();
   EXPECT_EQ(game.field[10][20], ' ');
   for (int k = 0; k < DEBRIS_PER_HIT; k++) {
      const DEBRIS &d = game.debris[k];
      ASSERT_FALSE(is_free(d)) << "no throw leaves the window from there";
      EXPECT_EQ(d.x, 163 + d.vx);
      EXPECT_EQ(d.brightness, (float)(255 * 0.93));
   }
}

TEST_F(Debris, AHitFillsEightConsecutiveSlotsOverwritingTheOldest)
{
   const DEBRIS old = {300, 300, 1, 1, 100};
   game.debris[1020] = old;
   game.debris[0] = old;
   game.debris[4] = old;
   game.next_debris = 1020;
   game.field[10][20] = 'A';
   aim_shot(0, 163, 84);
   move_shots();

   EXPECT_EQ(game.next_debris, 4);
   const int slots[] = {1020, 1021, 1022, 1023, 0, 1, 2, 3};
   for (int slot : slots) {
      SCOPED_TRACE(slot);
      EXPECT_EQ(game.debris[slot].x, 163.0f);
      EXPECT_EQ(game.debris[slot].y, 84.0f);
      EXPECT_EQ(game.debris[slot].brightness, 255.0f);
   }
   EXPECT_NE(game.debris[1020].vx, game.debris[1021].vx) << "each its own throw";
   EXPECT_EQ(memcmp(&game.debris[4], &old, sizeof old), 0);
}

// Every move stores x + vx, y + vy, vy + 0.3 and brightness * 0.93 as
// floats, each computed from the values before the move: the test's own
// loop follows that rule, and the 40th move is pinned by value.
TEST_F(Debris, AParticleFallsAndFadesRoundedToFloatEveryMove)
{
   DEBRIS want = {100, 100, 1.5f, -4, 255};
   game.debris[9] = want;
   for (int n = 1; n <= 40; n++) {
      update_debris();
      want = {want.x + want.vx, want.y + want.vy, want.vx, (float)(want.vy + 0.3),
              (float)(want.brightness * 0.93)};
      SCOPED_TRACE(n);
      const DEBRIS &d = game.debris[9];
      ASSERT_EQ(d.x, want.x);
      ASSERT_EQ(d.y, want.y);
      ASSERT_EQ(d.vx, want.vx);
      ASSERT_EQ(d.vy, want.vy);
      ASSERT_EQ(d.brightness, want.brightness);
   }
   const DEBRIS &d = game.debris[9];
   EXPECT_EQ(d.x, 160.0f);
   EXPECT_EQ(d.y, 0x1.5c0002p+7f);
   EXPECT_EQ(d.vy, 0x1.000004p+3f);
   EXPECT_EQ(d.brightness, 0x1.bfb8cp+3f) << "0x1.bfb8cap+3 when faded in float";
}

// Inputs where the rounding of gravity and fade shows: each sum or product
// is taken in double and rounded once. In float arithmetic the first two
// come out one unit higher in the last place, and with 0.93 moved by one
// unit in the last place of its double the third does.
TEST_F(Debris, GravityAndFadeRoundFromDoubleWhereItShows)
{
   struct CASE {
      float vy, brightness;   // before the move
      float vy_after, brightness_after;
   };
   const CASE cases[] = {
      {-0x1.a147aap+0f, 100, -0x1.547adep+0f, 93},
      {0, 0x1.12001p+7f, 0.3f, 0x1.fda3f4p+6f},
      {0, 0x1.000022p+0f, 0.3f, 0x1.dc2934p-1f},
   };
   for (const CASE &c : cases) {
      SCOPED_TRACE(testing::Message() << c.vy << " " << c.brightness);
      game.debris[0] = {100, 100, 0, c.vy, c.brightness};
      update_debris();
      EXPECT_EQ(game.debris[0].vy, c.vy_after);
      EXPECT_EQ(game.debris[0].brightness, c.brightness_after);
   }
}

TEST_F(Debris, ParticlesExactlyOnAnEdgeStayAndBeyondAreRemoved)
{
   struct CASE {
      const char *name;
      DEBRIS start;
      bool removed;
   };
   const CASE cases[] = {
      {"top edge", {10, 5, 0, -5, 200}, false},
      {"above", {10, 5, 0, -5.5f, 200}, true},
      {"left edge", {5, 10, -5, 0, 200}, false},
      {"left of it", {5, 10, -5.5f, 0, 200}, true},
      {"bottom edge", {10, 470, 0, 10, 200}, false},
      {"below", {10, 470, 0, 10.5f, 200}, true},
      {"right edge", {630, 10, 10, 0, 200}, false},
      {"right of it", {630, 10, 10.5f, 0, 200}, true},
      {"corner", {630, 470, 10, 10, 200}, false},
      // Only x and y both 0 make a free slot: these two are live and move.
      {"at x 0", {0, 100, 0, 2, 200}, false},
      {"at y 0", {100, 0, 1, 0, 200}, false},
   };
   for (const CASE &c : cases) {
      SCOPED_TRACE(c.name);
      game.debris[0] = c.start;
      update_debris();
      const DEBRIS &d = game.debris[0];
      EXPECT_EQ(is_free(d), c.removed);
      if (!c.removed) {
         EXPECT_EQ(d.x, c.start.x + c.start.vx);
         EXPECT_EQ(d.y, c.start.y + c.start.vy);
      }
      EXPECT_EQ(d.vx, c.start.vx) << "speed and brightness are kept on removal";
      EXPECT_EQ(d.vy, (float)(c.start.vy + 0.3));
      EXPECT_EQ(d.brightness, (float)(200 * 0.93));
   }
}

TEST_F(Debris, AParticleAtTheOriginIsFreeAndNeverMoves)
{
   spawn_debris(0, 0);
   const DEBRIS thrown = game.debris[0];
   EXPECT_EQ(game.next_debris, 1);
   run_ticks(5);
   EXPECT_EQ(memcmp(&game.debris[0], &thrown, sizeof thrown), 0);
}

TEST_F(Debris, AParticleWhoseMoveEndsAtTheOriginIsFreeFromThenOn)
{
   game.debris[0] = {5, 5, -5, -5, 255};
   update_debris();
   const DEBRIS moved = game.debris[0];
   EXPECT_TRUE(is_free(moved));
   EXPECT_EQ(moved.vy, -4.7f);
   update_debris();
   EXPECT_EQ(memcmp(&game.debris[0], &moved, sizeof moved), 0);
}

TEST_F(Debris, AfterALossAThrowKeepsTheSlotsBrightness)
{
   game.game_over = 1;
   game.debris[1] = {0, 0, 3, 3, 42.5f};   // freed earlier, brightness left
   spawn_debris(50, 60);                   // slot 0, never used
   spawn_debris(50, 60);
   EXPECT_EQ(game.debris[0].brightness, 0.0f);
   EXPECT_EQ(game.debris[1].brightness, 42.5f);

   update_debris();
   const DEBRIS &dark = game.debris[0];
   EXPECT_FALSE(is_free(dark)) << "a dark particle still flies";
   EXPECT_TRUE(dark.x != 50 || dark.y != 60);

   game.game_over = 0;
   spawn_debris(50, 60);
   EXPECT_EQ(game.debris[2].brightness, 255.0f);
}

}  // namespace
