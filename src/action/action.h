// The player, its shots and the debris of their hits.
#ifndef KX52_ACTION_H
#define KX52_ACTION_H

constexpr double PLAYER_STEP = 4.2;     // pixels per tick while an arrow is held
constexpr int DEBRIS_PER_HIT = 8;       // particles, and hit sounds, per hit
constexpr float SHOT_EXIT_Y = -50.0f;   // a shot above this line is freed

void move_player(void);
void fire_shots(void);
void move_shots(void);
void spawn_debris(float x, float y);
void update_debris(void);

#endif
