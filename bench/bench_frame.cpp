// The cost of one frame against the cost of one plain full-window blit of a
// memory bitmap; the aim is a frame that costs no more than six blits with
// every row 79 characters long, and four with a real source text.
// The halves of a frame and the library calls it is made of are timed too,
// to show where the time goes.
#include <chrono>
#include <cstring>
#include <ctime>

#include <benchmark/benchmark.h>

#include "clear_game.h"
#include "playfield/playfield.h"
#include "render/render.h"
#include "state/game_state.h"

namespace {

// Source-like text cut into full rows of 79 characters.
const char *const TEXT =
   "static void draw_text_rows(void) { int offset = game.frame_count % CELL_SIZE; "
   "for (int r = 0; r < FIELD_ROWS; r++) { game.field[r][FIELD_COLS - 1] = 0; "
   "textout_ex(game.back_page, font, row, 0, y, bright, -1); } }  // the rows   ";

constexpr int SHOTS_IN_FLIGHT = 32;
constexpr int PARTICLES = 64;   // eight hits' worth

// A back page and an echo bitmap of the window's size.
struct PAGES {
   BITMAP *page, *echo;
};

// Destroys whichever of the two exist.
void free_pages(PAGES p)
{
   if (p.page)
      destroy_bitmap(p.page);
   if (p.echo)
      destroy_bitmap(p.echo);
}

// Two 640 by 480 memory bitmaps, a black page and a masked echo; both NULL
// when there is no memory for them.
PAGES make_pages(void)
{
   PAGES p = {create_bitmap_ex(32, WINDOW_W, WINDOW_H), create_bitmap_ex(32, WINDOW_W, WINDOW_H)};
   if (!p.page || !p.echo) {
      free_pages(p);
      return {NULL, NULL};
   }
   clear_to_color(p.page, makecol(0, 0, 0));
   clear_to_color(p.echo, makecol(255, 0, 255));
   return p;
}

// The field's rows, every one 79 characters long.
void fill_full_rows(void)
{
   size_t length = std::strlen(TEXT);
   for (int r = 0; r < FIELD_ROWS; r++)
      for (int c = 0; c < FIELD_COLS - 1; c++)
         game.field[r][c] = (unsigned char)TEXT[(r * 37 + c) % length];
}

// The field's rows from the game's own source, its first 60 lines.
void fill_source_text(void)
{
   game.text_path = KX52_SOURCE_DIR "/src/shell/kx52.cpp";
   load_text();
   for (int r = 0; r < FIELD_ROWS; r++)
      std::memcpy(game.field[r], game.text_lines[r], FIELD_COLS);
}

// The texts a frame is timed with.
enum FIELD_TEXT { FULL_ROWS, SOURCE_TEXT };

// A full field, shots climbing through it, debris of recent hits and one
// frame already drawn so that echo holds a whole field of rows.
void set_busy_game(PAGES p, FIELD_TEXT text = FULL_ROWS)
{
   clear_game_state();
   if (text == FULL_ROWS)
      fill_full_rows();
   else
      fill_source_text();
   for (int k = 0; k < SHOTS_IN_FLIGHT; k++)
      game.shots[k] = {(float)(20 + k * 19), (float)(440 - k * 13), -5};
   for (int k = 0; k < PARTICLES; k++)
      game.debris[k] = {(float)(60 + k * 8), (float)(100 + k % 8 * 30), (float)(k % 5 - 2), 1,
                        (float)(255 - k * 4)};
   game.player_x = 320;
   game.player_y = 460;
   game.frame_count = 3;
   game.back_page = game.page_a = p.page;
   game.echo = p.echo;
   draw_frame();
}

void BM_frame_draw(benchmark::State &state)
{
   PAGES p = make_pages();
   if (!p.page) {
      state.SkipWithError("no memory for the bitmaps");
      return;
   }
   set_busy_game(p);
   for (auto _ : state)
      draw_frame();
   free_pages(p);
}
BENCHMARK(BM_frame_draw)->Unit(benchmark::kMicrosecond);

void BM_full_window_blit(benchmark::State &state)
{
   PAGES p = make_pages();
   if (!p.page) {
      state.SkipWithError("no memory for the bitmaps");
      return;
   }
   for (auto _ : state)
      blit(p.echo, p.page, 0, 0, 0, 0, WINDOW_W, WINDOW_H);
   free_pages(p);
}
BENCHMARK(BM_full_window_blit)->Unit(benchmark::kMicrosecond);

// The two halves of a frame: echo layers and rows, then the message,
// shots, debris and player.
void BM_frame_half(benchmark::State &state)
{
   PAGES p = make_pages();
   if (!p.page) {
      state.SkipWithError("no memory for the bitmaps");
      return;
   }
   set_busy_game(p);
   void (*half)(void) = state.range(0) == 0 ? draw_field : draw_action;
   state.SetLabel(state.range(0) == 0 ? "draw_field" : "draw_action");
   for (auto _ : state)
      half();
   free_pages(p);
}
BENCHMARK(BM_frame_half)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The library calls a frame is made of, one at a time: a layer's masked
// stretch of a full echo (a frame makes four), and 60 full rows of text (a
// frame draws them twice, on the page and into echo).
void BM_frame_parts(benchmark::State &state)
{
   PAGES p = make_pages();
   if (!p.page) {
      state.SkipWithError("no memory for the bitmaps");
      return;
   }
   set_busy_game(p);
   bool layer = state.range(0) == 0;
   state.SetLabel(layer ? "one masked_stretch_blit" : "60 textout_ex rows");
   int green = makecol(0, 255, 0);
   for (auto _ : state) {
      if (layer)
         masked_stretch_blit(p.echo, p.page, 0, 0, 320, 240, 0, 0, WINDOW_W, WINDOW_H);
      else
         for (int r = 0; r < FIELD_ROWS; r++)
            textout_ex(p.page, font, (const char *)game.field[r], 0, r * CELL_SIZE, green, -1);
   }
   free_pages(p);
}
BENCHMARK(BM_frame_parts)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Seconds now on this thread's CPU clock where there is one, so that time
// spent waiting while other programs run is not counted; else the wall clock.
double now_seconds(void)
{
#ifdef CLOCK_THREAD_CPUTIME_ID
   timespec t;
   if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) == 0)
      return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
#endif
   return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Seconds taken by one call.
template <typename CALL> double seconds_of(CALL call)
{
   double start = now_seconds();
   call();
   return now_seconds() - start;
}

// Frames and blits taken in turn, so both see the same machine load, each
// timed on the thread's CPU clock where there is one; the
// counter blits_per_frame is the ratio of their total times (target: 6 or
// less with full rows, argument 0, and 4 or less with the game's source,
// argument 1). Each blit here follows a frame, whose drawing has pushed the two
// bitmaps out of the cache, as the page flip after a frame would find them.
void BM_frame_in_blits(benchmark::State &state)
{
   PAGES p = make_pages();
   PAGES copy = make_pages();
   if (!p.page || !copy.page) {
      free_pages(p);
      free_pages(copy);
      state.SkipWithError("no memory for the bitmaps");
      return;
   }
   FIELD_TEXT text = state.range(0) == 0 ? FULL_ROWS : SOURCE_TEXT;
   state.SetLabel(text == FULL_ROWS ? "rows of 79 characters" : "the game's source");
   set_busy_game(p, text);
   double frames = 0, blits = 0;
   for (auto _ : state) {
      frames += seconds_of([] { draw_frame(); });
      blits += seconds_of([&] { blit(copy.echo, copy.page, 0, 0, 0, 0, WINDOW_W, WINDOW_H); });
   }
   double n = (double)state.iterations();
   state.counters["blits_per_frame"] = blits > 0 ? frames / blits : 0;
   state.counters["frame_us"] = n > 0 ? frames / n * 1e6 : 0;
   state.counters["blit_us"] = n > 0 ? blits / n * 1e6 : 0;
   free_pages(p);
   free_pages(copy);
}
BENCHMARK(BM_frame_in_blits)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}   // namespace
