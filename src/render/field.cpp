// The field: the echo layers of the previous frame and the text rows.
#include <cstdlib>
#include <initializer_list>

#include "render/fast_field.h"
#include "render/render.h"
#include "state/game_state.h"

namespace {

const BITMAP *spans_known_for;   // the echo bitmap whose spans echo_span holds

// True when page and echo are the 640 by 480, 32-bit, wholly clipped
// bitmaps the row-by-row drawing is written for, and its tables are ready.
bool fast_drawing_fits(BITMAP *page, BITMAP *echo)
{
   for (BITMAP *b : {page, echo})
      if (bitmap_color_depth(b) != 32 || b->w != WINDOW_W || b->h != WINDOW_H || !b->clip
          || b->cl != 0 || b->ct != 0 || b->cr != WINDOW_W || b->cb != WINDOW_H)
         return false;
   return is_memory_bitmap(echo) && makecol(255, 0, 255) == (int)MASK_PIXEL
          && get_uformat() == U_UTF8 && echo_layer_maps() && glyph_rows_ready();
}

// The frame drawn with the library's calls alone, for bitmaps the row-by-row
// drawing does not fit.
void draw_field_with_library(void)
{
   for (const ECHO_LAYER &layer : ECHO_LAYERS)
      masked_stretch_blit(game.echo, game.back_page, layer.x, layer.y, layer.w, layer.h, 0, 0,
                          WINDOW_W, WINDOW_H);
   clear_to_color(game.echo, makecol(255, 0, 255));
   int offset = game.frame_count % CELL_SIZE;
   int bright = makecol(0, 255, 0);
   for (int r = 0; r < FIELD_ROWS; r++) {
      game.field[r][FIELD_COLS - 1] = 0;
      const char *row = (const char *)game.field[r];
      int y = r * CELL_SIZE + offset;
      textout_ex(game.back_page, font, row, 0, y, bright, -1);
      int dim = makecol(0, 20 + rand() % 80, 0);
      textout_ex(game.echo, font, row, 0, y, dim, -1);
   }
}

}   // namespace

void forget_echo(void)
{
   spans_known_for = nullptr;
}

// The first half of a frame: echo layers, then the text over them. Every
// row is drawn in bright green on the page, and again in a dim random green
// into echo for the next frame's layers; byte 79 always ends a row.
void draw_field(void)
{
   BITMAP *page = game.back_page, *echo = game.echo;
   if (!fast_drawing_fits(page, echo)) {
      draw_field_with_library();
      forget_echo();
      return;
   }
   if (spans_known_for != echo)
      forget_echo_spans();
   acquire_bitmap(page);
   draw_layers_fast(echo, page, echo_layer_maps());
   clear_echo_spans(echo);
   spans_known_for = echo;
   int offset = game.frame_count % CELL_SIZE;
   uint32_t bright = (uint32_t)makecol(0, 255, 0);
   for (int r = 0; r < FIELD_ROWS; r++) {
      game.field[r][FIELD_COLS - 1] = 0;
      draw_text_row_fast(page, echo, game.field[r], r * CELL_SIZE + offset, bright);
   }
   release_bitmap(page);
}
