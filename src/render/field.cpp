// The field: the echo layers of the previous frame and the text rows.
#include <cstdlib>
#include <initializer_list>

#include "render/fast_field.h"
#include "render/render.h"
#include "state/game_state.h"

namespace {

const BITMAP *described_echo;     // the echo bitmap echo_rows describes
TEXT_ROW text_rows[FIELD_ROWS];   // this frame's rows, decoded

// True when page and echo are the 640 by 480, 32-bit, wholly clipped
// bitmaps the row-by-row drawing is written for, and its tables are ready.
bool fast_drawing_fits(BITMAP *page, BITMAP *echo)
{
   for (BITMAP *b : {page, echo})
      if (!whole_32bit_bitmap(b) || b->w != WINDOW_W || b->h != WINDOW_H)
         return false;
   return is_memory_bitmap(echo) && makecol(255, 0, 255) == (int)MASK_PIXEL
          && get_uformat() == U_UTF8 && echo_layer_maps() && glyph_rows_ready();
}

// The field drawn with the library's calls alone, for bitmaps the
// row-by-row drawing does not fit.
void draw_field_with_library(void)
{
   for (const ECHO_LAYER &layer : ECHO_LAYERS)
      masked_stretch_blit(game.echo, game.back_page, layer.x, layer.y, layer.w, layer.h, 0, 0,
                          WINDOW_W, WINDOW_H);
   clear_to_color(game.echo, makecol(255, 0, 255));
   int offset = game.frame_count % CELL_SIZE;
   int bright = makecol(0, 255, 0);
   for (int r = 0; r < FIELD_ROWS; r++) {
      const char *row = (const char *)game.field[r];
      int y = r * CELL_SIZE + offset;
      textout_ex(game.back_page, font, row, 0, y, bright, -1);
      int dim = makecol(0, 20 + rand() % 80, 0);
      textout_ex(game.echo, font, row, 0, y, dim, -1);
   }
}

// Every page row in one pass, through the library's line access so that a
// video page is updated as its driver needs: the layers of the previous
// frame's echo, then the bright text of the row's cells over them. The rows
// textout_ex must draw come afterwards; text covers layers wherever it
// lies, so the order of rows does not matter.
void draw_page_rows(BITMAP *page, BITMAP *echo, const LAYER_MAP *maps, int offset)
{
   uint32_t bright = (uint32_t)makecol(0, 255, 0);
   bmp_select(page);
   for (int y = 0; y < WINDOW_H; y++) {
      bool layers = compose_layers(echo, maps, y);
      int r = (y - offset) / CELL_SIZE;
      bool text = y >= offset && text_rows[r].cells > 0;
      if (!layers && !text)
         continue;
      uint32_t *line = (uint32_t *)bmp_write_line(page, y);
      if (layers)
         put_layers(line);
      if (text)
         put_glyph_line(line, text_rows[r], (y - offset) % CELL_SIZE, bright);
   }
   bmp_unwrite_line(page);
   for (int r = 0; r < FIELD_ROWS; r++)
      if (text_rows[r].cells < 0)
         textout_ex(page, font, (const char *)game.field[r], 0, r * CELL_SIZE + offset, (int)bright,
                    -1);
}

}   // namespace

void forget_echo(void)
{
   described_echo = nullptr;
}

// The first half of a frame: echo layers, then the text over them. Every
// row is drawn in bright green on the page, and again in a dim random green
// into echo for the next frame's layers; byte 79 always ends a row.
void draw_field(void)
{
   for (int r = 0; r < FIELD_ROWS; r++)
      game.field[r][FIELD_COLS - 1] = 0;
   BITMAP *page = game.back_page, *echo = game.echo;
   if (!fast_drawing_fits(page, echo)) {
      draw_field_with_library();
      forget_echo();
      return;
   }
   if (described_echo != echo)
      forget_echo_rows();
   described_echo = echo;
   for (int r = 0; r < FIELD_ROWS; r++)
      decode_text_row(game.field[r], text_rows[r]);
   int offset = game.frame_count % CELL_SIZE;
   acquire_bitmap(page);
   draw_page_rows(page, echo, echo_layer_maps(), offset);
   release_bitmap(page);
   draw_echo_rows(echo, text_rows, offset);
}
