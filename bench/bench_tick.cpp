// The cost of one logic tick with both rings empty and with every slot of
// both rings live, beside one frame for the ratio of tick to frame.
#include <cstring>

#include <benchmark/benchmark.h>

#include "render/render.h"
#include "clear_game.h"
#include "state/game_state.h"
#include "shell/loop.h"

namespace {

// Ticks run between two refills of the rings: few enough that every shot
// and particle placed below is still inside the window at the end.
constexpr int TICKS_PER_FILL = 16;

// A field of text to scroll, with no key held and no sound loaded.
void reset_tick_state(void)
{
   clear_game_state();
   game.player_x = 320;
   game.player_y = 460;
   for (int line = 0; line < MAX_LINES; line++)
      std::memset(game.text_lines[line], 'a' + line % 26, FIELD_COLS - 1);
   game.lines_left = MAX_LINES;
}

// Every slot of both rings live, in the middle of the window and spread
// over it, moving slowly enough to stay inside for TICKS_PER_FILL ticks.
// The field is kept empty so that no shot hits and the rings stay as set.
void fill_rings(void)
{
   std::memset(game.field, 0, sizeof game.field);
   for (int k = 0; k < MAX_SHOTS; k++)
      game.shots[k] = {(float)(8 + k % 600), (float)(200 + k % 200), -5};
   for (int k = 0; k < MAX_DEBRIS; k++)
      game.debris[k] = {(float)(100 + k % 400), (float)(100 + k % 200),
                        (float)(k % 5 - 2), -3, 255};
}

void BM_tick_empty_rings(benchmark::State &state)
{
   reset_tick_state();
   for (auto _ : state)
      update_game();
   state.counters["per_tick"] =
      benchmark::Counter((double)state.iterations(), benchmark::Counter::kIsRate |
                                                         benchmark::Counter::kInvert);
}
BENCHMARK(BM_tick_empty_rings);

// One iteration is TICKS_PER_FILL ticks after an untimed refill.
void BM_tick_full_rings(benchmark::State &state)
{
   reset_tick_state();
   game.lines_left = 0;   // blank rows only: the field stays empty
   for (auto _ : state) {
      state.PauseTiming();
      fill_rings();
      state.ResumeTiming();
      for (int k = 0; k < TICKS_PER_FILL; k++)
         update_game();
   }
   state.counters["per_tick"] = benchmark::Counter(
      (double)state.iterations() * TICKS_PER_FILL,
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_tick_full_rings);

// One turn's drawing with full rings and a full field, for reference.
void BM_tick_reference_frame(benchmark::State &state)
{
   BITMAP *page = create_bitmap_ex(32, WINDOW_W, WINDOW_H);
   BITMAP *echo = create_bitmap_ex(32, WINDOW_W, WINDOW_H);
   if (!page || !echo) {
      state.SkipWithError("no memory for the bitmaps");
      return;
   }
   reset_tick_state();
   fill_rings();
   for (int r = 0; r < FIELD_ROWS; r++)
      std::memcpy(game.field[r], game.text_lines[r], FIELD_COLS);
   clear_to_color(echo, makecol(255, 0, 255));
   game.back_page = game.page_a = page;
   game.echo = echo;
   for (auto _ : state) {
      clear_page();
      draw_frame();
   }
   destroy_bitmap(page);
   destroy_bitmap(echo);
}
BENCHMARK(BM_tick_reference_frame)->Unit(benchmark::kMicrosecond);

}  // namespace
