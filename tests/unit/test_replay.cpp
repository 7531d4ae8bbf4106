// A recorded game: a fixed seed, a fixed level and a scripted player run
// through the logic tick alone, then compared with a digest taken once.
// Any change in the order of the random draws or of the steps of a tick
// changes the digest. The recorded values hold for glibc's rand().
//
// The digest is a change detector, not a proof of the rules: it was taken
// from the game as it was, and says only that the logic still does exactly
// what it did then. The facts beside it (shots, hits, the ticks of loss and
// win) are checked against the rules. When the digest changes, find which
// change moved it; record the new value only when that change is meant.
#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include <gtest/gtest.h>

#include "shell/loop.h"
#include "sound/effects.h"
#include "test_support.h"

namespace {

constexpr int LEVEL_LINES = 300;
constexpr int REPLAY_TICKS = 4000;

// One byte of the level. Lines from 150 on are fed first and hold only
// bytes that are targets but never lose the game (spaces, tabs, control
// bytes, 127 and up), so the player shoots a while before the letters of
// lines 0 to 149 come down.
unsigned char level_byte(int line, int column)
{
   unsigned v = (unsigned)(line * 131 + column * 29 + line * column) % 97;
   if (v < 30)
      return ' ';
   if (line >= 150)
      return v < 40 ? '\t' : v < 45 ? 1 + v % 31 : v < 50 ? 127 : 128 + v;
   return 33 + (v * 7) % 94;
}

// Fills the line table as the loader would, with lines of varied length.
void load_level(void)
{
   for (int line = 0; line < LEVEL_LINES; line++) {
      int length = (line * 37) % 80;
      if (length > FIELD_COLS - 1)
         length = FIELD_COLS - 1;
      for (int column = 0; column < length; column++)
         game.text_lines[line][column] = level_byte(line, column);
   }
   game.lines_left = LEVEL_LINES;
}

// The keys of one tick: sweeps to both edges, both arrows at once, fire
// in bursts with a gap every fifth tick.
void press_keys_for(int tick)
{
   int phase = tick / 120 % 6;
   key[KEY_LEFT] = phase == 0 || phase == 3 || phase == 5;
   key[KEY_RIGHT] = phase == 1 || phase == 2 || phase == 3;
   key[KEY_SPACE] = phase != 2 && phase != 5 && tick % 5 != 0;
}

// FNV-1a, 64 bits.
void digest_bytes(uint64_t &h, const void *data, size_t size)
{
   const unsigned char *bytes = (const unsigned char *)data;
   for (size_t k = 0; k < size; k++) {
      h ^= bytes[k];
      h *= 1099511628211ull;
   }
}

template <typename T>
void digest_value(uint64_t &h, const T &value)
{
   digest_bytes(h, &value, sizeof value);
}

// The state the action and the playfield leave behind, and every effect.
uint64_t digest_game(void)
{
   uint64_t h = 14695981039346656037ull;
   digest_value(h, game.field);
   digest_value(h, game.shots);
   digest_value(h, game.debris);
   digest_value(h, game.next_shot);
   digest_value(h, game.next_debris);
   digest_value(h, game.player_x);
   digest_value(h, game.game_over);
   digest_value(h, game.blank_rows);
   digest_value(h, game.lines_left);
   digest_value(h, game.win_sound_played);
   for (const PLAYED_SAMPLE &p : played_samples) {
      digest_value(h, p.effect);
      digest_value(h, p.volume);
      digest_value(h, p.pan);
      digest_value(h, p.frequency);
   }
   return h;
}

// Facts of the run to tell at a glance what a changed digest changed.
struct REPLAY_FACTS {
   int shots, hits, loss_tick, win_tick;
   float min_x, max_x;
};

REPLAY_FACTS run_replay(void)
{
   REPLAY_FACTS facts = {0, 0, -1, -1, 640, 0};
   for (int tick = 1; tick <= REPLAY_TICKS; tick++) {
      int debris_before = game.next_debris;
      press_keys_for(tick);
      update_game();
      facts.hits += (game.next_debris - debris_before + MAX_DEBRIS) % MAX_DEBRIS / 8;
      if (game.game_over && facts.loss_tick < 0)
         facts.loss_tick = tick;
      if (game.win_sound_played && facts.win_tick < 0)
         facts.win_tick = tick;
      facts.min_x = std::min(facts.min_x, game.player_x);
      facts.max_x = std::max(facts.max_x, game.player_x);
   }
   key[KEY_LEFT] = key[KEY_RIGHT] = key[KEY_SPACE] = 0;
   for (const PLAYED_SAMPLE &p : played_samples)
      facts.shots += p.effect == SFX_SHOT;
   return facts;
}

TEST(Replay, AScriptedGameEndsInTheRecordedState)
{
   reset_game();
   install_fake_sounds();
   game.player_x = 320;
   game.player_y = 460;
   load_level();
   srand(20240611);

   REPLAY_FACTS facts = run_replay();

   // Checked against the rules: fire in phases 0, 1, 3 and 4 less every
   // fifth tick until the loss; the first letters of line 149 leave the
   // bottom row at scroll step 211 (tick 1688); blank row 61 arrives at
   // step 361 (tick 2888) and the win sound starts in the next tick.
   EXPECT_EQ(facts.shots, 960);
   EXPECT_EQ(facts.hits, 4238);
   EXPECT_EQ(facts.loss_tick, 1688);
   EXPECT_EQ(facts.win_tick, 2889);
   EXPECT_EQ(facts.min_x, 0.0f);
   EXPECT_EQ(facts.max_x, 640.0f);
   EXPECT_EQ(played_samples.size(), 33370u);
   EXPECT_EQ(digest_game(), 0xc87db3b02571e18full);
}

}  // namespace
