// The field: the echo layers of the previous frame and the text rows. The
// library's calls here are the drawing; the fast drawing (fast_field.h)
// writes the same bytes wherever it fits.
#include <cstdlib>

#include "render/fast_field.h"
#include "render/render.h"
#include "state/game_state.h"

// The field drawn with the library's calls alone.
static void draw_field_with_library(void)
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

// The first half of a frame: echo layers, then the text over them. Every
// row is drawn in bright green on the page, and again in a dim random green
// into echo for the next frame's layers; byte 79 always ends a row.
void draw_field(void)
{
   for (int r = 0; r < FIELD_ROWS; r++)
      game.field[r][FIELD_COLS - 1] = 0;
   if (fast_field_fits(game.back_page, game.echo)) {
      draw_field_fast();
      return;
   }
   draw_field_with_library();
   forget_echo();
}
