// Fuzz target: the game's row-by-row frame drawing against the library's
// calls. The input's first bytes are the turns' keys and ticks, the rest is
// the level text; the game is played for some turns, and after each the
// frame is drawn both ways from the same state and the same random seed.
// The pages, the echoes and the next rand() must be the same, or the run
// stops with where they part.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "field_reference.h"
#include "playfield/playfield.h"
#include "render/render.h"
#include "shell/loop.h"
#include "state/game_state.h"
#include "support.h"

namespace {

// Control bytes at the input's start, used in turn over and over.
constexpr size_t CONTROL_BYTES = 4;
// Enough turns of up to 31 ticks for the first lines to reach the bottom
// row and for a short text to pass whole.
constexpr int TURNS = 24;

struct BITMAPS {
   BITMAP *page, *echo;           // drawn by the game
   BITMAP *ref_page, *ref_echo;   // drawn by the library's calls
};

// The four bitmaps, made once; both echoes start masked, as the game's does.
const BITMAPS &start_bitmaps(void)
{
   static const BITMAPS b = {create_bitmap_ex(32, WINDOW_W, WINDOW_H),
                             create_bitmap_ex(32, WINDOW_W, WINDOW_H),
                             create_bitmap_ex(32, WINDOW_W, WINDOW_H),
                             create_bitmap_ex(32, WINDOW_W, WINDOW_H)};
   if (!b.page || !b.echo || !b.ref_page || !b.ref_echo)
      abort();
   clear_to_color(b.echo, makecol(255, 0, 255));
   clear_to_color(b.ref_echo, makecol(255, 0, 255));
   game.page_a = game.page_b = game.back_page = b.page;
   game.echo = b.echo;
   forget_echo();
   return b;
}

// Stops the run at the first pixel where two bitmaps differ.
void check_same(BITMAP *fast, BITMAP *reference, const char *what, int turn)
{
   for (int y = 0; y < WINDOW_H; y++) {
      if (memcmp(fast->line[y], reference->line[y], WINDOW_W * 4) == 0)
         continue;
      for (int x = 0; x < WINDOW_W; x++) {
         uint32_t a = ((const uint32_t *)fast->line[y])[x];
         uint32_t b = ((const uint32_t *)reference->line[y])[x];
         if (a != b) {
            fprintf(stderr, "fuzz_frames: turn %d, %s at (%d, %d): %06x drawn, %06x by the library\n",
                    turn, what, x, y, a, b);
            abort();
         }
      }
   }
}

// One turn: bit 0 Left, bit 1 Right, bit 2 Space, bits 3 to 7 the ticks
// run before the frame, none to 31 (a frame with none redraws from the
// echo it drew last).
void play_turn(uint8_t control)
{
   key[KEY_LEFT] = control & 1;
   key[KEY_RIGHT] = (control >> 1) & 1;
   key[KEY_SPACE] = (control >> 2) & 1;
   game.ticks = control >> 3;
   run_pending_ticks();
}

// Draws this turn's frame both ways and compares them.
void draw_and_compare(const BITMAPS &b, int turn)
{
   unsigned seed = 7919u * (unsigned)turn + 1u;
   clear_page();
   srand(seed);
   draw_frame();
   int next_after_game = rand();
   srand(seed);
   draw_frame_reference(b.ref_page, b.ref_echo);
   int next_after_reference = rand();
   if (next_after_game != next_after_reference) {
      fprintf(stderr, "fuzz_frames: turn %d, rand() drawn a different number of times\n", turn);
      abort();
   }
   check_same(b.page, b.ref_page, "the page", turn);
   check_same(b.echo, b.ref_echo, "echo", turn);
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
   install_headless_allegro();
   reset_game_state();
   const BITMAPS &b = start_bitmaps();
   size_t controls = size < CONTROL_BYTES ? size : CONTROL_BYTES;
   game.text_path = write_input_file(data + controls, size - controls);
   game.player_x = WINDOW_W / 2;
   game.player_y = WINDOW_H - 20;
   load_text();

   // With no control byte every turn runs 8 ticks, one scroll step, with no key.
   for (int turn = 0; turn < TURNS; turn++) {
      play_turn(controls ? data[(size_t)turn % controls] : 8 << 3);
      draw_and_compare(b, turn);
   }
   key[KEY_LEFT] = key[KEY_RIGHT] = key[KEY_SPACE] = 0;
   return 0;
}
