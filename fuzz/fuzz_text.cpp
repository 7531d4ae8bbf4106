// Fuzz target: any bytes as the level text, loaded and played for a few
// hundred ticks with keys taken from the same bytes, every frame drawn into
// memory bitmaps as the main loop draws them.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "playfield/playfield.h"
#include "render/render.h"
#include "state/game_state.h"
#include "shell/loop.h"
#include "support.h"

// Enough for the first lines to reach the bottom row (a loss) and for a
// short text to pass whole (a win).
constexpr int PLAY_TICKS = 640;

// The page and echo bitmaps, made once.
static void create_bitmaps(void)
{
   static BITMAP *page = create_bitmap(WINDOW_W, WINDOW_H);
   static BITMAP *echo = create_bitmap(WINDOW_W, WINDOW_H);
   if (!page || !echo)
      abort();
   game.page_a = game.page_b = game.back_page = page;
   game.echo = echo;
   clear_to_color(echo, makecol(255, 0, 255));
}

// One turn of the main loop with the keys and the pending ticks given by one
// input byte: bit 0 Left, bit 1 Right, bit 2 Space, bits 3 to 7 one to
// 32 ticks (a slow frame runs several). Returns the ticks run.
static int play_turn(uint8_t control)
{
   key[KEY_LEFT] = control & 1;
   key[KEY_RIGHT] = (control >> 1) & 1;
   key[KEY_SPACE] = (control >> 2) & 1;
   int pending = 1 + (control >> 3);
   game.ticks = pending;
   clear_to_color(game.back_page, makecol(0, 0, 0));
   run_pending_ticks();
   draw_frame();
   return pending;
}

// Stops the run when the state breaks a rule the game relies on.
static void check_invariants(void)
{
   bool ok = game.lines_left >= 0 && game.lines_left <= MAX_LINES
             && game.next_shot >= 0 && game.next_shot < MAX_SHOTS
             && game.next_debris >= 0 && game.next_debris < MAX_DEBRIS
             && game.player_x >= 0 && game.player_x <= WINDOW_W;
   for (const unsigned char *line : game.text_lines)
      ok = ok && line[FIELD_COLS - 1] == 0;
   for (const unsigned char *row : game.field)
      ok = ok && row[FIELD_COLS - 1] == 0;
   if (!ok) {
      fprintf(stderr, "fuzz_text: the game state broke an invariant\n");
      abort();
   }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
   install_headless_allegro();
   reset_game_state();
   srand(1);
   create_bitmaps();
   game.text_path = write_input_file(data, size);
   game.player_x = WINDOW_W / 2;
   game.player_y = WINDOW_H - 20;
   load_text();

   // The controls run from the end of the input backwards, so that the
   // text's first bytes and the first turns' keys differ; an empty input
   // plays turns of 32 ticks with no key.
   size_t turn = 0;
   for (int ticks = 0; ticks < PLAY_TICKS; turn++)
      ticks += play_turn(size ? data[size - 1 - turn % size] : 0xF8);
   key[KEY_LEFT] = key[KEY_RIGHT] = key[KEY_SPACE] = 0;
   check_invariants();
   return 0;
}
