// Echo cleared and drawn row by row, reading nothing back. Only the text
// rows write echo between two clears, and they note how far each pixel row
// reaches (its span); beyond that the row still holds the mask colour of
// the last clear. So each pixel row of a text row is written whole across
// its cells, the glyph's colour where it is set and the mask colour
// elsewhere, and the rest of the old span is filled with the mask colour:
// what clear_to_color over the whole bitmap and textout_ex with background
// -1 leave there. The rows above the first text row are only cleared. The
// glyph bits written are kept with the row's colour, so the next frame's
// layers can read the row from them instead of from its pixels.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "render/fast_field.h"

void forget_echo_rows(void)
{
   for (ECHO_ROW &row : fast.echo_rows) {
      row.span = WINDOW_W;
      row.as_bits = false;
   }
}

namespace {

// Fills echo row y with the mask colour from column x to its span's end.
void clear_rest(BITMAP *echo, int y, int x)
{
   uint32_t *line = (uint32_t *)echo->line[y];
   if (fast.echo_rows[y].span > x)
      std::fill(line + x, line + fast.echo_rows[y].span, MASK_PIXEL);
}

// Draws a row that textout_ex must draw, after clearing its pixel rows.
void draw_slow_row(BITMAP *echo, const unsigned char *row, int y, int colour)
{
   for (int j = y; j < y + CELL_SIZE && j < WINDOW_H; j++) {
      clear_rest(echo, j, 0);
      fast.echo_rows[j].span = WINDOW_W;
      fast.echo_rows[j].as_bits = false;
   }
   textout_ex(echo, font, (const char *)row, 0, y, colour, -1);
}

}   // namespace

void draw_echo_rows(BITMAP *echo, const TEXT_ROW *rows, int offset)
{
   for (int y = 0; y < offset; y++) {
      clear_rest(echo, y, 0);
      fast.echo_rows[y].span = 0;
   }
   for (int r = 0; r < FIELD_ROWS; r++) {
      int top = r * CELL_SIZE + offset;
      int dim = makecol(0, 20 + rand() % 80, 0);
      if (rows[r].cells < 0) {
         draw_slow_row(echo, game.field[r], top, dim);
         continue;
      }
      for (int y = top; y < top + CELL_SIZE && y < WINDOW_H; y++) {
         ECHO_ROW &kept = fast.echo_rows[y];
         uint32_t *line = (uint32_t *)echo->line[y];
         memset(kept.bits, 0, sizeof kept.bits);
         int end = write_glyph_line(line, rows[r], y - top, (uint32_t)dim, kept.bits);
         clear_rest(echo, y, rows[r].cells * CELL_SIZE);
         kept.span = end;
         kept.as_bits = true;
         kept.ink = (uint32_t)dim;
      }
   }
}
