// The frame drawn with the library's calls alone: the drawing as first
// written, which the game's row-by-row drawing must match byte for byte.
// Four masked_stretch_blit layers, clear_to_color of echo, and two
// textout_ex per row with one rand() between them; then the action, drawn
// from the design apart from the game's own action drawing.
#ifndef KX52_FIELD_REFERENCE_H
#define KX52_FIELD_REFERENCE_H

#include <allegro.h>

#include <initializer_list>

#include "render/render.h"
#include "state/game_state.h"

// The field drawn with the library's calls, into the given page and echo.
inline void draw_field_reference(BITMAP *page, BITMAP *echo)
{
   const int layers[4][4] = {{0, 0, 320, 240}, {120, 0, 160, 120}, {200, 140, 200, 150},
                             {0, 40, 80, 60}};
   for (const auto &l : layers)
      masked_stretch_blit(echo, page, l[0], l[1], l[2], l[3], 0, 0, WINDOW_W, WINDOW_H);
   clear_to_color(echo, makecol(255, 0, 255));
   int offset = game.frame_count % CELL_SIZE;
   for (int r = 0; r < FIELD_ROWS; r++) {
      game.field[r][FIELD_COLS - 1] = 0;
      const char *row = (const char *)game.field[r];
      int y = r * CELL_SIZE + offset;
      textout_ex(page, font, row, 0, y, makecol(0, 255, 0), -1);
      int dim = makecol(0, 20 + rand() % 80, 0);
      textout_ex(echo, font, row, 0, y, dim, -1);
   }
}

// The action drawn from the design with the library's own calls, apart
// from the game's drawing: the end message at the window's centre, every
// shot as two vertical lines, every particle as a square of its brightness
// and the player's "@" on top.
inline void draw_action_reference(BITMAP *page)
{
   if (game.game_over != 0)
      textprintf_centre_ex(page, font, 320, 240, makecol(255, 0, 0), -1, "GAME OVER");
   else if (game.blank_rows > 60)
      textprintf_centre_ex(page, font, 320, 240, makecol(0, 255, 0), -1, "You won!");
   for (const SHOT &shot : game.shots) {
      if (shot.x == 0 && shot.y == 0)
         continue;
      for (float x : {shot.x, shot.x + 1})
         vline(page, (int)x, (int)(shot.y - 2), (int)(shot.y + 2), makecol(255, 255, 0));
   }
   for (const DEBRIS &d : game.debris) {
      if (d.x == 0 && d.y == 0)
         continue;
      int b = (int)d.brightness;
      int s = b >> 5;
      rectfill(page, (int)d.x, (int)d.y, (int)(d.x + s), (int)(d.y + s), makecol(b, 255, 0));
   }
   textprintf_ex(page, font, (int)game.player_x, (int)game.player_y, makecol(255, 255, 0), -1, "@");
}

// A whole frame as the loop draws it, with the library's calls: the page
// cleared to black, the field, then the action drawn into that page.
inline void draw_frame_reference(BITMAP *page, BITMAP *echo)
{
   clear_to_color(page, makecol(0, 0, 0));
   draw_field_reference(page, echo);
   draw_action_reference(page);
}

#endif
