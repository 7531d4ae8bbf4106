// The second half of a frame: the end message, shots, debris and player.
#include "playfield/playfield.h"
#include "render/render.h"
#include "state/game_state.h"

// "You won!" in green or "GAME OVER" in red at the centre, never both.
// The texts hold no conversion, so textout draws them as textprintf would,
// without the two allocations textprintf makes for its formatting.
static void draw_message(void)
{
   if (game.game_over != 0)
      textout_centre_ex(game.back_page, font, "GAME OVER", WINDOW_W / 2, WINDOW_H / 2,
                        makecol(255, 0, 0), -1);
   else if (game.blank_rows > WIN_BLANK_ROWS)
      textout_centre_ex(game.back_page, font, "You won!", WINDOW_W / 2, WINDOW_H / 2,
                        makecol(0, 255, 0), -1);
}

// Every shot as a yellow bar two pixels wide and five high.
static void draw_shots(void)
{
   int yellow = makecol(255, 255, 0);
   for (const SHOT &shot : game.shots) {
      if (shot.x == 0 && shot.y == 0)
         continue;
      int top = (int)(shot.y - 2);
      int bottom = (int)(shot.y + 2);
      vline(game.back_page, (int)shot.x, top, bottom, yellow);
      vline(game.back_page, (int)(shot.x + 1), top, bottom, yellow);
   }
}

// Every particle as a square that shrinks and turns green as it fades.
static void draw_debris(void)
{
   for (const DEBRIS &d : game.debris) {
      if (d.x == 0 && d.y == 0)
         continue;
      int b = (int)d.brightness;
      int s = b >> 5;
      // s is 0 to 7, exact as a float: the corner is summed in float, as
      // the particle's position is.
      float side = (float)s;
      rectfill(game.back_page, (int)d.x, (int)d.y, (int)(d.x + side), (int)(d.y + side),
               makecol(b, 255, 0));
   }
}

// The player's yellow "@", its cell's top-left corner at its position.
static void draw_player(void)
{
   textout_ex(game.back_page, font, "@", (int)game.player_x, (int)game.player_y,
              makecol(255, 255, 0), -1);
}

// Everything drawn over the field, the player last and on top.
void draw_action(void)
{
   draw_message();
   draw_shots();
   draw_debris();
   draw_player();
}
