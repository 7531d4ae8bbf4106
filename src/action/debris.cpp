// The debris thrown by hits: its throw, flight, fall and fade.
#include <cmath>
#include <cstdlib>

#include "action/action.h"
#include "state/game_state.h"

constexpr double GRAVITY = 0.3;   // pixels per tick per tick
constexpr double FADE = 0.93;     // brightness kept per tick

// Throws one particle from (x, y) in a random direction at a random speed,
// into the next slot of the ring, which it takes whether free or not.
void spawn_debris(float x, float y)
{
   DEBRIS &d = game.debris[game.next_debris];
   d.x = x;
   d.y = y;
   float angle = (float)((rand() % 2048) * M_PI / 1024);
   float speed = (float)(2 * ((rand() % 2048) / 1024.0 + 1));
   d.vx = (float)(cos(angle) * speed);
   d.vy = (float)(sin(angle) * speed);
   // After a loss the slot keeps the brightness its last particle left.
   if (game.game_over == 0)
      d.brightness = 255;
   game.next_debris = (game.next_debris + 1) % MAX_DEBRIS;
}

// Moves one particle with last tick's speed, then adds gravity and fades it;
// removes it once it is outside the window (its edges still count inside).
static void move_particle(DEBRIS &d)
{
   d.x += d.vx;
   d.y += d.vy;
   d.vy = (float)(d.vy + GRAVITY);
   d.brightness = (float)(d.brightness * FADE);
   if (d.y < 0 || d.x < 0 || d.y > WINDOW_H || d.x > WINDOW_W)
      d.x = d.y = 0;
}

// The debris pass: every live particle makes one move.
void update_debris(void)
{
   for (DEBRIS &d : game.debris)
      if (d.x != 0 || d.y != 0)
         move_particle(d);
}
