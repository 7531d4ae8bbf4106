// The field: the echo layers of the previous frame and the text rows.
#include <cstdlib>

#include "render/render.h"
#include "state/game_state.h"

// A source rectangle of echo, stretched over the whole page.
struct ECHO_LAYER {
   int x, y, w, h;
};

// Enlargements 2, 4, 3.2 and 8 in the 640 by 480 window, all 4:3.
constexpr ECHO_LAYER ECHO_LAYERS[] = {
   {0, 0, 320, 240},
   {120, 0, 160, 120},
   {200, 140, 200, 150},
   {0, 40, 80, 60},
};

// Stretches the four parts of the previous frame's echo over the page.
static void draw_echo_layers(void)
{
   for (const ECHO_LAYER &layer : ECHO_LAYERS)
      masked_stretch_blit(game.echo, game.back_page, layer.x, layer.y, layer.w, layer.h, 0, 0,
                          WINDOW_W, WINDOW_H);
}

// Draws every row in bright green on the page, and again in a dim random
// green into echo for the next frame's layers.
static void draw_text_rows(void)
{
   int offset = game.frame_count % CELL_SIZE;
   int bright = makecol(0, 255, 0);
   for (int r = 0; r < FIELD_ROWS; r++) {
      // The row is drawn as a string: byte 79 always ends it.
      game.field[r][FIELD_COLS - 1] = 0;
      const char *row = (const char *)game.field[r];
      int y = r * CELL_SIZE + offset;
      textout_ex(game.back_page, font, row, 0, y, bright, -1);
      int dim = makecol(0, 20 + rand() % 80, 0);
      textout_ex(game.echo, font, row, 0, y, dim, -1);
   }
}

// The first half of a frame: echo layers, then the text over them.
void draw_field(void)
{
   draw_echo_layers();
   clear_to_color(game.echo, makecol(255, 0, 255));
   draw_text_rows();
}
