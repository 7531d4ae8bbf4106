// Frame drawing, checked pixel by pixel on headless memory bitmaps: the
// text rows and their scroll offset, the echo layers, the end message,
// shots, debris and the player.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "render/render.h"
#include "test_support.h"

namespace {

// A pixel's colour, printable in failure messages.
struct COLOUR {
   int r, g, b;
   bool operator==(const COLOUR &o) const { return r == o.r && g == o.g && b == o.b; }
};

std::ostream &operator<<(std::ostream &out, const COLOUR &c)
{
   return out << "(" << c.r << ", " << c.g << ", " << c.b << ")";
}

// An area of the window: left, top, width, height.
struct AREA {
   int x, y, w, h;
   bool holds(int px, int py) const { return px >= x && px < x + w && py >= y && py < y + h; }
};

const COLOUR BLACK = {0, 0, 0};
const COLOUR MASK = {255, 0, 255};
const COLOUR BRIGHT_GREEN = {0, 255, 0};
const COLOUR RED = {255, 0, 0};
const COLOUR YELLOW = {255, 255, 0};

int pixel_of(COLOUR c)
{
   return makecol(c.r, c.g, c.b);
}

COLOUR colour_at(BITMAP *bmp, int x, int y)
{
   int p = getpixel(bmp, x, y);
   return {getr32(p), getg32(p), getb32(p)};
}

// An area as text, one line per pixel row: '#' where the pixel is `ink`,
// '.' where it is `paper`, '?' for anything else.
std::string picture(BITMAP *bmp, AREA a, COLOUR ink, COLOUR paper = BLACK)
{
   std::string text;
   for (int y = a.y; y < a.y + a.h; y++) {
      for (int x = a.x; x < a.x + a.w; x++) {
         int p = getpixel(bmp, x, y);
         text += p == pixel_of(ink) ? '#' : p == pixel_of(paper) ? '.' : '?';
      }
      text += '\n';
   }
   return text;
}

// What the built-in font makes of a string: the area `a` of the text drawn
// at (left, 0), in the same form as picture().
std::string glyphs(const char *text, AREA a, int left = 0)
{
   static BITMAP *scratch = create_bitmap_ex(32, WINDOW_W, 16);
   clear_to_color(scratch, 0);
   textout_ex(scratch, font, text, left, 0, makecol(255, 255, 255), -1);
   return picture(scratch, a, {255, 255, 255});
}

// Two pictures drawn one over the other, as picture() would show them with
// the top's ink as ink and the under's ink as paper: '?' where neither.
std::string overlay(const std::string &top, const std::string &under)
{
   std::string both = top;
   for (size_t k = 0; k < both.size(); k++)
      if (both[k] == '.')
         both[k] = under[k] == '#' ? '.' : '?';
   return both;
}

// Two pictures in the same ink drawn one over the other.
std::string merge(const std::string &top, const std::string &under)
{
   std::string both = top;
   for (size_t k = 0; k < both.size(); k++)
      if (under[k] == '#')
         both[k] = '#';
   return both;
}

// A picture of an area filled with ink.
std::string solid(AREA a)
{
   std::string text;
   for (int y = 0; y < a.h; y++)
      text += std::string(a.w, '#') + '\n';
   return text;
}

// Pixels of the page that are not black, outside every area given.
int stray_pixels(std::vector<AREA> areas = {})
{
   int count = 0;
   for (int y = 0; y < WINDOW_H; y++)
      for (int x = 0; x < WINDOW_W; x++) {
         bool inside = false;
         for (const AREA &a : areas)
            inside = inside || a.holds(x, y);
         count += !inside && getpixel(game.back_page, x, y) != 0;
      }
   return count;
}

// One turn's drawing: the loop clears the back page, then the frame.
void draw_turn()
{
   clear_to_color(game.back_page, 0);
   draw_frame();
}

void set_row(int r, const char *text)
{
   memset(game.field[r], 0, FIELD_COLS);
   memcpy(game.field[r], text, strlen(text));
}

// A fresh game and bitmaps, with the player out of sight.
class Frame : public ::testing::Test {
 protected:
   void SetUp() override
   {
      reset_game();
      create_test_bitmaps();
      game.player_x = WINDOW_W;
      game.player_y = WINDOW_H - 20;
   }
};

using FieldRows = Frame;

// A full field of printable text, different in every row.
void fill_field()
{
   for (int r = 0; r < FIELD_ROWS; r++)
      for (int c = 0; c < FIELD_COLS - 1; c++)
         game.field[r][c] = (unsigned char)('!' + (r * 7 + c) % 94);
}

struct OFFSET_CASE {
   int frame_count, offset;
};

class RowsAtOffset : public Frame, public ::testing::WithParamInterface<OFFSET_CASE> {};

TEST_P(RowsAtOffset, EveryRowStandsAtItsCellPlusTheOffsetInBrightGreen)
{
   fill_field();
   game.frame_count = GetParam().frame_count;
   int k = GetParam().offset;
   draw_turn();

   EXPECT_EQ(picture(game.back_page, {0, 0, WINDOW_W, k}, BRIGHT_GREEN),
             glyphs("", {0, 0, WINDOW_W, k}))
      << "the top " << k << " pixel rows hold no text";
   for (int r = 0; r < FIELD_ROWS; r++) {
      int top = r * CELL_SIZE + k;
      int h = std::min(CELL_SIZE, WINDOW_H - top);
      std::string want = glyphs((const char *)game.field[r], {0, 0, WINDOW_W, h});
      EXPECT_TRUE(picture(game.back_page, {0, top, WINDOW_W, h}, BRIGHT_GREEN) == want)
         << "row " << r << " at y = " << top << ", " << h << " pixel rows visible";
   }
}

INSTANTIATE_TEST_SUITE_P(Offsets, RowsAtOffset,
                         ::testing::Values(OFFSET_CASE{0, 0}, OFFSET_CASE{16, 0},
                                           OFFSET_CASE{3, 3}, OFFSET_CASE{7, 7},
                                           OFFSET_CASE{8 * 1000 + 7, 7}),
                         [](const ::testing::TestParamInfo<OFFSET_CASE> &info) {
                            return "tick_" + std::to_string(info.param.frame_count) + "_offset_" +
                                   std::to_string(info.param.offset);
                         });

TEST_F(FieldRows, BottomRowAtOffsetSevenShowsOnlyItsTopPixelRow)
{
   set_row(FIELD_ROWS - 1, "################");
   game.frame_count = 8 * 3 + 7;
   draw_turn();

   EXPECT_EQ(picture(game.back_page, {0, 479, 128, 1}, BRIGHT_GREEN),
             glyphs("################", {0, 0, 128, 1}));
   EXPECT_EQ(stray_pixels({{0, 479, 128, 1}}), 0);
}

TEST_F(FieldRows, AZeroByteEndsTheDrawnTextButStaysInTheField)
{
   set_row(2, "ab");
   game.field[2][3] = 'c';
   game.field[2][4] = 'd';
   set_row(5, "");
   game.field[5][1] = 'x';
   draw_turn();

   EXPECT_EQ(picture(game.back_page, {0, 16, 40, 8}, BRIGHT_GREEN), glyphs("ab", {0, 0, 40, 8}));
   EXPECT_EQ(stray_pixels({{0, 16, 16, 8}}), 0) << "nothing behind the zero byte, nothing of row 5";
   EXPECT_EQ(game.field[2][3], 'c');
   EXPECT_EQ(game.field[2][4], 'd');
   EXPECT_EQ(game.field[5][1], 'x');
}

TEST_F(FieldRows, ATabShowsACaretAndTheNextCharacterKeepsItsCell)
{
   set_row(0, "a\tb\x01z");
   draw_turn();

   EXPECT_EQ(picture(game.back_page, {0, 0, 48, 8}, BRIGHT_GREEN), glyphs("a^b^z", {0, 0, 48, 8}));
}

TEST_F(FieldRows, AFullRowDrawsSeventyNineCharactersAndEndsWithAZeroByte)
{
   for (int r = 0; r < FIELD_ROWS; r++)
      memset(game.field[r], '#', FIELD_COLS);
   draw_turn();

   for (int r = 0; r < FIELD_ROWS; r++)
      EXPECT_EQ(game.field[r][FIELD_COLS - 1], 0) << "row " << r;
   std::string row79 = std::string(FIELD_COLS - 1, '#');
   EXPECT_EQ(picture(game.back_page, {0, 0, WINDOW_W, 8}, BRIGHT_GREEN),
             glyphs(row79.c_str(), {0, 0, WINDOW_W, 8}));
   EXPECT_EQ(stray_pixels({{0, 0, WINDOW_W - CELL_SIZE, WINDOW_H}}), 0)
      << "the last column, x = 632 to 639, shows no text";
}

TEST_F(FieldRows, TextWritesOnlyItsGlyphPixelsOverTheLayers)
{
   const COLOUR grey = {90, 90, 90};
   clear_to_color(game.echo, pixel_of(grey));
   set_row(0, "a@");
   draw_turn();

   EXPECT_EQ(picture(game.back_page, {0, 0, 16, 8}, BRIGHT_GREEN, grey), glyphs("a@", {0, 0, 16, 8}));
}

TEST_F(FieldRows, AnEmptyFieldLeavesThePageBlack)
{
   draw_turn();
   EXPECT_EQ(stray_pixels(), 0) << "echo cleared to the mask colour: no layers";
   clear_to_color(game.echo, makecol(90, 90, 90));   // as an uncleared new bitmap might be
   forget_echo();
   draw_turn();
   EXPECT_GT(stray_pixels(), 0) << "the layers show the old echo";
   draw_turn();
   EXPECT_EQ(stray_pixels(), 0) << "from then on echo holds only the mask colour";
}

using Echo = Frame;

TEST_F(Echo, HoldsEachRowInItsOwnDimGreenAndTheMaskElsewhere)
{
   fill_field();
   set_row(10, "");
   game.frame_count = 3;
   game.game_over = 1;   // none of the message, shot, debris and player reach echo
   game.shots[0] = {100, 100, -4};
   game.debris[0] = {200, 200, 1, 1, 255};
   game.player_x = 300;
   srand(1234);
   draw_turn();

   srand(1234);
   for (int r = 0; r < FIELD_ROWS; r++) {
      int green = 20 + rand() % 80;
      int top = r * CELL_SIZE + 3;
      int h = std::min(CELL_SIZE, WINDOW_H - top);
      std::string want = glyphs((const char *)game.field[r], {0, 0, WINDOW_W, h});
      EXPECT_TRUE(picture(game.echo, {0, top, WINDOW_W, h}, {0, green, 0}, MASK) == want)
         << "row " << r << " in (0, " << green << ", 0)";
   }
   EXPECT_EQ(picture(game.echo, {0, 0, WINDOW_W, 3}, MASK), solid({0, 0, WINDOW_W, 3}));
}

TEST_F(Echo, EveryFrameTakesSixtyRandomNumbers)
{
   for (int frames = 1; frames <= 2; frames++) {
      srand(99);
      for (int k = 0; k < frames; k++)
         draw_turn();
      int next = rand();
      srand(99);
      for (int k = 0; k < 60 * frames; k++)
         rand();
      EXPECT_EQ(next, rand()) << frames << " frames of an empty field";
   }
}

TEST_F(Echo, AnErasedCharacterStillShowsInTheNextFramesLayers)
{
   set_row(1, " #");
   srand(5);
   draw_turn();
   srand(5);
   rand();
   COLOUR dim = {0, 20 + rand() % 80, 0};
   game.field[1][1] = ' ';
   draw_turn();

   EXPECT_EQ(picture(game.back_page, {8, 8, 8, 8}, BRIGHT_GREEN), glyphs("", {0, 0, 8, 8}))
      << "the bright text has lost it";
   EXPECT_EQ(colour_at(game.back_page, 16 + 2 * 2, 16 + 2 * 2), dim)
      << "layer 1 shows pixel (2, 2) of the '#' twice as large";
   int other = 0;
   for (int y = 0; y < WINDOW_H; y++)
      for (int x = 0; x < WINDOW_W; x++) {
         COLOUR c = colour_at(game.back_page, x, y);
         other += !(c == dim || c == BLACK);
      }
   EXPECT_EQ(other, 0) << "the layers show only the last frame's dim green";
}

// A block of echo pixels and where the layers must put it on the page.
struct LAYER_CASE {
   const char *name;
   AREA block;
   std::vector<AREA> shown;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const LAYER_CASE &c, std::ostream *out)
{
   *out << c.name;
}

class EchoLayers : public Frame, public ::testing::WithParamInterface<LAYER_CASE> {};

TEST_P(EchoLayers, EnlargeTheirPartOfEchoAndSkipTheMask)
{
   const COLOUR ink = {200, 100, 50};
   AREA b = GetParam().block;
   rectfill(game.echo, b.x, b.y, b.x + b.w - 1, b.y + b.h - 1, pixel_of(ink));
   draw_turn();

   for (const AREA &a : GetParam().shown)
      EXPECT_EQ(picture(game.back_page, a, ink), solid(a)) << "at " << a.x << ", " << a.y;
   EXPECT_EQ(stray_pixels(GetParam().shown), 0);
}

// Layer 1: (0, 0, 320, 240) x2; layer 2: (120, 0, 160, 120) x4;
// layer 3: (200, 140, 200, 150) x3.2; layer 4: (0, 40, 80, 60) x8.
// Blocks for layer 3 are 5 pixels wide on a 5-pixel grid, which it makes
// exactly 16 pixels.
const LAYER_CASE LAYER_CASES[] = {
   {"layer1_only", {10, 10, 1, 1}, {{20, 20, 2, 2}}},
   {"layers1_3_pixel", {319, 239, 1, 1}, {{638, 478, 2, 2}, {381, 317, 3, 3}}},
   {"layers1_2", {130, 5, 1, 1}, {{260, 10, 2, 2}, {40, 20, 4, 4}}},
   {"layers1_2_corner", {279, 119, 1, 1}, {{558, 238, 2, 2}, {636, 476, 4, 4}}},
   {"layers1_4", {10, 50, 1, 1}, {{20, 100, 2, 2}, {80, 80, 8, 8}}},
   {"layers1_4_corner", {79, 99, 1, 1}, {{158, 198, 2, 2}, {632, 472, 8, 8}}},
   {"layer1_beside_layer4", {80, 100, 1, 1}, {{160, 200, 2, 2}}},
   {"layers1_3", {250, 190, 5, 5}, {{500, 380, 10, 10}, {160, 160, 16, 16}}},
   {"layer3_only", {350, 250, 5, 5}, {{480, 352, 16, 16}}},
   {"layer3_corner", {395, 285, 5, 5}, {{624, 464, 16, 16}}},
   {"no_layer", {400, 300, 240, 180}, {}},
};

INSTANTIATE_TEST_SUITE_P(Blocks, EchoLayers, ::testing::ValuesIn(LAYER_CASES),
                         [](const auto &info) { return std::string(info.param.name); });

// Two echo pixels, the second placed so that a later layer of it lands on
// an earlier layer of the first.
struct COVER_CASE {
   const char *name;
   int under_x, under_y, over_x, over_y;
   int page_x, page_y;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const COVER_CASE &c, std::ostream *out)
{
   *out << c.name;
}

class LayerOrder : public Frame, public ::testing::WithParamInterface<COVER_CASE> {};

TEST_P(LayerOrder, LaterLayersCoverEarlierOnes)
{
   const COVER_CASE &c = GetParam();
   putpixel(game.echo, c.under_x, c.under_y, makecol(255, 0, 0));
   putpixel(game.echo, c.over_x, c.over_y, makecol(0, 0, 255));
   draw_turn();

   EXPECT_EQ(colour_at(game.back_page, c.page_x, c.page_y), (COLOUR{0, 0, 255}));
}

INSTANTIATE_TEST_SUITE_P(
   Pairs, LayerOrder,
   ::testing::Values(COVER_CASE{"layer2_over_layer1", 130, 5, 185, 2, 260, 10},
                     COVER_CASE{"layer3_over_layer2", 130, 5, 212, 146, 40, 20},
                     COVER_CASE{"layer4_over_layer3", 212, 146, 5, 42, 40, 20},
                     COVER_CASE{"layer4_over_layer1", 10, 50, 2, 52, 20, 100}),
   [](const auto &info) { return std::string(info.param.name); });

struct MESSAGE_CASE {
   int blank_rows, game_over;
   const char *text;   // none when NULL
   COLOUR colour;
   int left;
};

class Message : public Frame, public ::testing::WithParamInterface<MESSAGE_CASE> {};

TEST_P(Message, ShowsAtTheCentreOverTheText)
{
   const MESSAGE_CASE &m = GetParam();
   game.blank_rows = m.blank_rows;
   game.game_over = m.game_over;
   memset(game.field[30], '#', FIELD_COLS - 1);   // the row at y = 240 to 247
   draw_turn();

   AREA middle = {280, 240, 80, 8};
   std::string text = glyphs("##########", {0, 0, 80, 8});
   std::string message = m.text ? glyphs(m.text, {0, 0, 80, 8}, m.left - middle.x) : "";
   if (!m.text)
      EXPECT_EQ(picture(game.back_page, middle, BRIGHT_GREEN), text);
   else if (m.colour == BRIGHT_GREEN)
      EXPECT_EQ(picture(game.back_page, middle, BRIGHT_GREEN), merge(message, text))
         << "the message's green adds to the text's";
   else
      EXPECT_EQ(picture(game.back_page, middle, m.colour, BRIGHT_GREEN), overlay(message, text));
   EXPECT_EQ(stray_pixels({{0, 240, WINDOW_W, 8}}), 0);
}

INSTANTIATE_TEST_SUITE_P(
   Ends, Message,
   ::testing::Values(MESSAGE_CASE{60, 0, NULL, BLACK, 0},
                     MESSAGE_CASE{61, 0, "You won!", BRIGHT_GREEN, 288},
                     MESSAGE_CASE{5000, 0, "You won!", BRIGHT_GREEN, 288},
                     MESSAGE_CASE{0, 1, "GAME OVER", RED, 284},
                     MESSAGE_CASE{100, 1, "GAME OVER", RED, 284},
                     MESSAGE_CASE{61, 7, "GAME OVER", RED, 284}),
   [](const ::testing::TestParamInfo<MESSAGE_CASE> &info) {
      return "blank_rows_" + std::to_string(info.param.blank_rows) + "_game_over_" +
             std::to_string(info.param.game_over);
   });

struct SHOT_CASE {
   const char *name;
   SHOT shot;
   AREA shown;   // all yellow; nothing else lit
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const SHOT_CASE &c, std::ostream *out)
{
   *out << c.name;
}

class Shots : public Frame, public ::testing::WithParamInterface<SHOT_CASE> {};

TEST_P(Shots, LightABarTwoPixelsWideAndFiveHigh)
{
   game.shots[517] = GetParam().shot;
   draw_turn();

   AREA a = GetParam().shown;
   EXPECT_EQ(picture(game.back_page, a, YELLOW), solid(a));
   EXPECT_EQ(stray_pixels({a}), 0);
}

const SHOT_CASE SHOT_CASES[] = {
   {"rows_98_to_102", {10, 100.5f, -4}, {10, 98, 2, 5}},
   {"columns_10_and_11", {10.7f, 200, -4}, {10, 198, 2, 5}},
   {"x_zero_is_drawn", {0, 0.5f, -4}, {0, 0, 2, 3}},
   {"lower_end_truncates_to_row_0", {20, -2.5f, -4}, {20, 0, 2, 1}},
   {"lower_end_after_the_sum", {20, -1.5f, -4}, {20, 0, 2, 1}},
   {"wholly_above", {20, -3, -4}, {0, 0, 0, 0}},
   {"free_slot", {0, 0, -4}, {0, 0, 0, 0}},
   {"right_column_clipped", {639.5f, 300, -4}, {639, 298, 1, 5}},
   {"left_column_after_the_sum", {-0.5f, 100, -4}, {0, 98, 1, 5}},
};

INSTANTIATE_TEST_SUITE_P(Cases, Shots, ::testing::ValuesIn(SHOT_CASES),
                         [](const auto &info) { return std::string(info.param.name); });

struct DEBRIS_CASE {
   const char *name;
   DEBRIS debris;
   AREA shown;   // all in `colour`; nothing else lit
   COLOUR colour;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const DEBRIS_CASE &c, std::ostream *out)
{
   *out << c.name;
}

class Debris : public Frame, public ::testing::WithParamInterface<DEBRIS_CASE> {};

TEST_P(Debris, LightASquareThatShrinksAndGreensAsItFades)
{
   game.debris[300] = GetParam().debris;
   draw_turn();

   AREA a = GetParam().shown;
   EXPECT_EQ(picture(game.back_page, a, GetParam().colour), solid(a));
   EXPECT_EQ(stray_pixels({a}), 0);
}

const DEBRIS_CASE DEBRIS_CASES[] = {
   {"brightness_31_9", {100, 100, 0, 0, 31.9f}, {100, 100, 1, 1}, {31, 255, 0}},
   {"brightness_32", {100, 100, 0, 0, 32}, {100, 100, 2, 2}, {32, 255, 0}},
   {"brightness_100", {100, 100, 0, 0, 100}, {100, 100, 4, 4}, {100, 255, 0}},
   {"brightness_255", {100.9f, 50.2f, 0, 0, 255}, {100, 50, 8, 8}, YELLOW},
   {"brightness_0", {50, 60, 0, 0, 0}, {50, 60, 1, 1}, BRIGHT_GREEN},
   {"right_column_clipped", {639.5f, 200, 0, 0, 255}, {639, 200, 1, 8}, YELLOW},
   {"far_corner_after_the_sum", {-0.5f, 100, 0, 0, 255}, {0, 100, 7, 8}, YELLOW},
   {"x_zero_is_drawn", {0, 100, 0, 0, 255}, {0, 100, 8, 8}, YELLOW},
   {"free_slot", {0, 0, 3, 3, 255}, {0, 0, 0, 0}, YELLOW},
};

INSTANTIATE_TEST_SUITE_P(Cases, Debris, ::testing::ValuesIn(DEBRIS_CASES),
                         [](const auto &info) { return std::string(info.param.name); });

struct PLAYER_CASE {
   const char *name;
   float x, y;
   AREA shown;   // the part of the glyph's cell inside the window
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const PLAYER_CASE &c, std::ostream *out)
{
   *out << c.name;
}

class Player : public Frame, public ::testing::WithParamInterface<PLAYER_CASE> {};

TEST_P(Player, IsAYellowAtWithItsCellAtThePosition)
{
   game.player_x = GetParam().x;
   game.player_y = GetParam().y;
   draw_turn();

   AREA a = GetParam().shown;
   EXPECT_EQ(picture(game.back_page, a, YELLOW), glyphs("@", {0, 0, a.w, a.h}));
   EXPECT_EQ(stray_pixels({a}), 0);
}

const PLAYER_CASE PLAYER_CASES[] = {
   {"start", 320, 460, {320, 460, 8, 8}},
   {"truncated", 320.9f, 459.7f, {320, 459, 8, 8}},
   {"left_edge", 0, 460, {0, 460, 8, 8}},
   {"whole_at_632", 632, 460, {632, 460, 8, 8}},
   {"clipped_at_633", 633, 460, {633, 460, 7, 8}},
   {"clipped_at_636", 636, 460, {636, 460, 4, 8}},
   {"one_column_at_639", 639.9f, 460, {639, 460, 1, 8}},
   {"gone_at_640", 640, 460, {0, 0, 0, 0}},
};

INSTANTIATE_TEST_SUITE_P(Cases, Player, ::testing::ValuesIn(PLAYER_CASES),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Frame, LaterItemsCoverEarlierOnes)
{
   memset(game.field[30], '#', FIELD_COLS - 1);   // y = 240 to 247, under the message
   game.game_over = 1;
   game.shots[0] = {300, 244, -4};                // x 300, 301; y 242 to 246
   game.debris[0] = {330, 242, 0, 0, 100};        // 4 by 4
   game.debris[5] = {301, 243, 0, 0, 0};          // one pixel on the shot
   game.debris[6] = {330, 242, 0, 0, 0};          // one pixel on slot 0's square
   game.debris[7] = {340, 240, 0, 0, 100};        // under the player
   game.player_x = 340;
   game.player_y = 240;
   draw_turn();

   EXPECT_EQ(picture(game.back_page, {284, 240, 16, 8}, RED, BRIGHT_GREEN),
             overlay(glyphs("GA", {0, 0, 16, 8}), glyphs("###", {4, 0, 16, 8})))
      << "the message over the text, which shows between its glyph pixels";
   EXPECT_EQ(colour_at(game.back_page, 300, 242), YELLOW) << "the shot over message and text";
   EXPECT_EQ(colour_at(game.back_page, 301, 246), YELLOW);
   EXPECT_EQ(colour_at(game.back_page, 301, 243), BRIGHT_GREEN) << "debris over the shot";
   EXPECT_EQ(picture(game.back_page, {330, 242, 4, 4}, {100, 255, 0}),
             "?###\n####\n####\n####\n") << "a higher slot over a lower one";
   EXPECT_EQ(picture(game.back_page, {340, 240, 4, 4}, YELLOW, {100, 255, 0}),
             glyphs("@", {0, 0, 4, 4})) << "the player over debris";
}

// clear_page writes exactly the bytes clear_to_color writes, on a page of
// its own and on a page that is part of a larger bitmap, as video pages are.
TEST(ClearPage, LeavesTheSameBytesAsTheLibraryClear)
{
   reset_game();
   BITMAP *whole = create_bitmap_ex(32, WINDOW_W + 16, 2 * WINDOW_H);
   BITMAP *expected = create_bitmap_ex(32, WINDOW_W + 16, 2 * WINDOW_H);
   ASSERT_TRUE(whole && expected);
   for (BITMAP *page : {create_sub_bitmap(whole, 0, 0, WINDOW_W, WINDOW_H),
                        create_sub_bitmap(whole, 8, WINDOW_H, WINDOW_W, WINDOW_H)}) {
      srand(11);
      for (int y = 0; y < whole->h; y++)
         for (int x = 0; x < whole->w; x++)
            ((uint32_t *)whole->line[y])[x] = (uint32_t)rand();
      blit(whole, expected, 0, 0, 0, 0, whole->w, whole->h);
      BITMAP *reference = create_sub_bitmap(expected, page->x_ofs, page->y_ofs, WINDOW_W, WINDOW_H);
      clear_to_color(reference, makecol(0, 0, 0));
      game.back_page = page;
      clear_page();
      for (int y = 0; y < whole->h; y++)
         ASSERT_EQ(memcmp(whole->line[y], expected->line[y], whole->w * 4), 0) << "line " << y;
      destroy_bitmap(reference);
      destroy_bitmap(page);
   }
   destroy_bitmap(expected);
   destroy_bitmap(whole);
}

}  // namespace
