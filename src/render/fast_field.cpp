// The fast drawing of the field, in two passes: every page row once, then
// every echo row once.
#include <initializer_list>

#include "render/fast_field.h"
#include "render/render.h"
#include "state/game_state.h"

FAST_FIELD fast;

// Makes the tables once: the layers' maps and the glyph cache.
static bool make_fast_tables(void)
{
   if (fast.tables == 0)
      fast.tables = find_layer_maps() && read_glyphs() ? 1 : -1;
   return fast.tables > 0;
}

bool fast_field_fits(BITMAP *page, BITMAP *echo)
{
   for (BITMAP *b : {page, echo})
      if (!whole_32bit_bitmap(b) || b->w != WINDOW_W || b->h != WINDOW_H)
         return false;
   return is_memory_bitmap(echo) && makecol(255, 0, 255) == (int)MASK_PIXEL
          && get_uformat() == U_UTF8 && make_fast_tables();
}

void forget_echo(void)
{
   fast.described_echo = nullptr;
}

// Every page row in one pass, through the library's line access so that a
// video page is updated as its driver needs: the layers of the previous
// frame's echo, then the bright text of the row's cells over them. The rows
// textout_ex must draw come afterwards; text covers layers wherever it
// lies, so the order of rows does not matter.
static void draw_page_rows(BITMAP *page, BITMAP *echo, int offset)
{
   uint32_t bright = (uint32_t)makecol(0, 255, 0);
   bmp_select(page);
   for (int y = 0; y < WINDOW_H; y++) {
      bool layers = compose_layers(echo, y);
      int r = (y - offset) / CELL_SIZE;
      bool text = y >= offset && fast.text_rows[r].cells > 0;
      if (!layers && !text)
         continue;
      uint32_t *line = (uint32_t *)bmp_write_line(page, y);
      if (layers)
         put_layers(line);
      if (text)
         put_glyph_line(line, fast.text_rows[r], (y - offset) % CELL_SIZE, bright);
   }
   bmp_unwrite_line(page);
   for (int r = 0; r < FIELD_ROWS; r++)
      if (fast.text_rows[r].cells < 0)
         textout_ex(page, font, (const char *)game.field[r], 0, r * CELL_SIZE + offset, (int)bright,
                    -1);
}

void draw_field_fast(void)
{
   BITMAP *page = game.back_page, *echo = game.echo;
   if (fast.described_echo != echo)
      forget_echo_rows();
   fast.described_echo = echo;
   for (int r = 0; r < FIELD_ROWS; r++)
      decode_text_row(game.field[r], fast.text_rows[r]);
   int offset = game.frame_count % CELL_SIZE;
   acquire_bitmap(page);
   draw_page_rows(page, echo, offset);
   release_bitmap(page);
   draw_echo_rows(echo, fast.text_rows, offset);
}
