// The player's movement and firing, and the flight of the shots.
#include <cstdlib>

#include "action/action.h"
#include "sound/effects.h"
#include "state/game_state.h"
#include "state/keys.h"

// Moves the player with the arrows, Left first, and keeps it on the screen;
// an arrow tapped since the last tick moves it one step.
void move_player(void)
{
   if (key_held_or_tapped(KEY_LEFT))
      game.player_x = (float)(game.player_x - PLAYER_STEP);
   if (key_held_or_tapped(KEY_RIGHT))
      game.player_x = (float)(game.player_x + PLAYER_STEP);
   if (game.player_x < 0)
      game.player_x = 0;
   if (game.player_x > WINDOW_W)
      game.player_x = WINDOW_W;
}

// A random value from -1 to 1023/1024 in 2048 even steps.
static double random_spread(void)
{
   return (rand() % 2048) / 1024.0 - 1.0;
}

// Fires one shot from the player into the next slot of the ring, which it
// takes whether free or not.
static void fire_shot(void)
{
   play_shot_sound();
   SHOT &shot = game.shots[game.next_shot];
   double start = random_spread();
   double speed = random_spread();
   shot.x = game.player_x;
   shot.y = (float)(game.player_y + 8 * start);
   shot.vy = (float)(3.7 * speed - 7.4);
   game.next_shot = (game.next_shot + 1) % MAX_SHOTS;
}

// Fires one shot every tick while Space is held, and one for a tap since the
// last tick; never after a loss.
void fire_shots(void)
{
   if (key_held_or_tapped(KEY_SPACE) && game.game_over == 0)
      fire_shot();
}

// Erases the character under a shot, if any, and throws its debris.
static void hit_cell(const SHOT &shot)
{
   int column = (int)(shot.x / CELL_SIZE);
   int row = (int)(shot.y / CELL_SIZE);
   // Column 79 never holds a character; cells off the field are not looked at.
   if (row < 0 || row >= FIELD_ROWS || column < 0 || column >= FIELD_COLS - 1)
      return;
   unsigned char &cell = game.field[row][column];
   if (cell == 0 || cell == ' ')
      return;
   cell = ' ';
   for (int k = 0; k < DEBRIS_PER_HIT; k++) {
      spawn_debris(shot.x, shot.y);
      if (game.game_over == 0)
         play_hit_sound(column);
   }
}

// Moves every shot up, frees those far above the window and tests the rest
// for a hit; a hit does not stop the shot.
void move_shots(void)
{
   for (SHOT &shot : game.shots) {
      if (shot.x == 0 && shot.y == 0)
         continue;
      shot.y += shot.vy;
      if (shot.y < SHOT_EXIT_Y) {
         shot.x = shot.y = 0;
         continue;
      }
      hit_cell(shot);
   }
}
