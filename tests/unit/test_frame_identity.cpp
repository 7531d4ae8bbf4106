// The game's field drawing against the library's own calls: scripted play
// over several texts, every frame drawn both ways from the same state and
// the same random seed, page and echo compared byte for byte after each.
// The reference is the drawing as first written: four masked_stretch_blit
// layers, clear_to_color of echo, and two textout_ex per row with one rand()
// between them; the action over it is drawn from the design, apart from the
// game's own action drawing.
#include <cstdlib>
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "field_reference.h"
#include "playfield/playfield.h"
#include "render/render.h"
#include "shell/loop.h"
#include "test_support.h"

namespace {

// Puts a line into the line table; lines are fed from the last one up.
void set_line(int line, const std::string &bytes)
{
   memset(game.text_lines[line], 0, FIELD_COLS);
   memcpy(game.text_lines[line], bytes.data(), std::min<size_t>(bytes.size(), FIELD_COLS - 1));
}

// Bytes of 128 and up: valid two-, three- and four-byte UTF-8, lone
// continuation bytes (0x80 decodes to code 0 and ends the drawn row), lead
// bytes cut short by ASCII or by the row's end, 0xFE and 0xFF.
void load_high_bytes(void)
{
   const std::string pieces[] = {"caf\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "\x80", "\xA1",
                                 "\xC3x", "\xFF\xFE", "\xBF\xC0\xC1", "\xE2\x82", "\xDF\xBF",
                                 "\xC4\x80", "\xEF\xBF\xBD"};
   for (int line = 0; line < 200; line++) {
      std::string bytes;
      for (int k = 0; bytes.size() < 79; k++) {
         bytes += (char)('A' + (line + k) % 26);
         bytes += pieces[(line * 5 + k * 3) % 12];
         if (k % 4 == 3)
            bytes += (char)(128 + (line * 31 + k * 17) % 128);
      }
      if (line % 7 == 0)   // a lead byte at column 78, cut by the row's end
         bytes[78] = (char)0xE2;
      set_line(line, bytes.substr(0, 40 + line % 40));
   }
   game.lines_left = 200;
}

// Lead bytes 0xF8 to 0xFF before runs of none to eight continuation bytes.
// The library's reader gives codes far past the font's for the longer runs,
// negative ones from 0xFE or 0xFF with six or seven; many lines are cut
// inside a run by the row's end.
void load_long_sequences(void)
{
   const char tails[] = {'\xBF', '\x80', '\x90', '\xA0'};
   for (int line = 0; line < 198; line++) {
      std::string bytes = "ab";
      for (int k = 0; bytes.size() < 79; k++) {
         bytes += (char)(0xF8 + (line + k) % 8);
         for (int t = 0; t < (line * 3 + k * 5) % 9; t++)
            bytes += tails[(line + k + t) % 4];
         if (k % 3 != 2)
            bytes += "cd";
      }
      set_line(line, bytes.substr(0, line % 4 == 0 ? 79 : 20 + line % 59));
   }
   // The two lines found to crash the drawing, fed first.
   set_line(199, "ab\xFF\xBF\xBF\xBF\xBF\xBF\xBF\x90" "cd");
   set_line(198, "ab\xFF\xBF\xBF\xBF\xBF\xBF\xBF\xA0" "cd");
   game.lines_left = 200;
}

// Tabs, control bytes 1 to 31 and 127 among letters and spaces.
void load_control_bytes(void)
{
   for (int line = 0; line < 200; line++) {
      std::string bytes;
      for (int k = 0; k < 79; k++) {
         int v = (line * 13 + k * 7) % 11;
         bytes += v == 0 ? '\t' : v == 1 ? (char)(1 + (line + k) % 31) : v == 2 ? (char)127
                  : v < 6 ? ' '
                          : (char)('a' + (k + line) % 26);
      }
      set_line(line, bytes.substr(0, line % 3 == 0 ? 79 : line % 80));
   }
   game.lines_left = 200;
}

// Every row 79 printable characters.
void load_full_rows(void)
{
   for (int line = 0; line < 200; line++) {
      std::string bytes;
      for (int k = 0; k < 79; k++)
         bytes += (char)(33 + (line * 7 + k * 11) % 94);
      set_line(line, bytes);
   }
   game.lines_left = 200;
}

// No text at all: the blank rows win the game.
void load_empty(void)
{
   game.lines_left = 0;
}

// Short lines of letters that reach the bottom row: the game is lost.
void load_lost(void)
{
   for (int line = 0; line < 200; line++)
      set_line(line, std::string(8 + line % 30, (char)('A' + line % 26)));
   game.lines_left = 200;
}

// The game's own source, as a player's level would be.
void load_source(void)
{
   game.text_path = KX52_SOURCE_DIR "/src/shell/kx52.cpp";
   load_text();
}

struct TEXT_CASE {
   const char *name;
   void (*load)(void);
   int frames;
};

void PrintTo(const TEXT_CASE &c, std::ostream *out)
{
   *out << c.name;
}

const TEXT_CASE TEXT_CASES[] = {
   {"high_bytes", load_high_bytes, 1000},     {"long_sequences", load_long_sequences, 1000},
   {"control_bytes", load_control_bytes, 1000},
   {"full_rows", load_full_rows, 1000},       {"empty_won", load_empty, 700},
   {"lost", load_lost, 900},                  {"source", load_source, 600},
};

// The keys of one turn: sweeps both ways and fire in bursts.
void press_keys_for(int turn)
{
   int phase = turn / 90 % 4;
   key[KEY_LEFT] = phase == 0 || phase == 3;
   key[KEY_RIGHT] = phase == 1;
   key[KEY_SPACE] = phase != 2 && turn % 6 != 0;
}

// The first pixel where two bitmaps differ, as text; empty when none does.
std::string first_difference(BITMAP *a, BITMAP *b)
{
   for (int y = 0; y < WINDOW_H; y++)
      if (memcmp(a->line[y], b->line[y], WINDOW_W * 4) != 0)
         for (int x = 0; x < WINDOW_W; x++)
            if (getpixel(a, x, y) != getpixel(b, x, y))
               return "at (" + std::to_string(x) + ", " + std::to_string(y) + "): "
                      + std::to_string(getpixel(a, x, y)) + " against "
                      + std::to_string(getpixel(b, x, y));
   return "";
}

class FrameIdentity : public ::testing::TestWithParam<TEXT_CASE> {};

TEST_P(FrameIdentity, PageAndEchoMatchTheLibraryCallsAfterEveryFrame)
{
   reset_game();
   install_fake_sounds();
   create_test_bitmaps();
   BITMAP *ref_page = create_bitmap_ex(32, WINDOW_W, WINDOW_H);
   BITMAP *ref_echo = create_bitmap_ex(32, WINDOW_W, WINDOW_H);
   ASSERT_TRUE(ref_page && ref_echo);
   // Echo as a new, uncleared bitmap might hold it: the first frame's layers
   // show it.
   for (int y = 0; y < WINDOW_H; y++)
      for (int x = 0; x < WINDOW_W; x++)
         putpixel(game.echo, x, y, (x * y) % 7 ? makecol(255, 0, 255) : makecol(x & 255, y & 255, 90));
   blit(game.echo, ref_echo, 0, 0, 0, 0, WINDOW_W, WINDOW_H);
   forget_echo();
   game.player_x = 320;
   game.player_y = 460;
   GetParam().load();
   const int ticks_of_turn[] = {1, 1, 0, 2, 1, 3, 1, 0, 1, 1};

   bool won = false, lost = false;
   for (int turn = 0; turn < GetParam().frames; turn++) {
      press_keys_for(turn);
      for (int k = 0; k < ticks_of_turn[turn % 10]; k++) {
         played_samples.clear();
         update_game();
      }
      unsigned seed = 1000u + (unsigned)turn;
      clear_page();
      srand(seed);
      draw_frame();
      int next_after_game = rand();

      BITMAP *page = game.back_page;
      srand(seed);
      draw_frame_reference(ref_page, ref_echo);
      int next_after_reference = rand();

      ASSERT_EQ(next_after_game, next_after_reference) << "frame " << turn << ": rand() draws";
      ASSERT_EQ(first_difference(page, ref_page), "") << "frame " << turn << ", the page";
      ASSERT_EQ(first_difference(game.echo, ref_echo), "") << "frame " << turn << ", echo";
      won = won || (game.blank_rows > WIN_BLANK_ROWS && !game.game_over);
      lost = lost || game.game_over;
   }
   key[KEY_LEFT] = key[KEY_RIGHT] = key[KEY_SPACE] = 0;
   destroy_bitmap(ref_page);
   destroy_bitmap(ref_echo);
   if (GetParam().load == load_empty) {
      EXPECT_TRUE(won) << "the empty text is won within the run";
   }
   if (GetParam().load == load_lost) {
      EXPECT_TRUE(lost) << "the letters reach the bottom within the run";
   }
}

INSTANTIATE_TEST_SUITE_P(Texts, FrameIdentity, ::testing::ValuesIn(TEXT_CASES),
                         [](const auto &info) { return std::string(info.param.name); });

}  // namespace
