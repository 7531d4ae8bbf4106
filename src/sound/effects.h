// The four sound effects of "sounds.dat".
#ifndef KX52_EFFECTS_H
#define KX52_EFFECTS_H

// Objects of "sounds.dat", by position.
constexpr int SFX_WIN = 0;
constexpr int SFX_GAME_OVER = 1;
constexpr int SFX_HIT = 2;
constexpr int SFX_SHOT = 3;
constexpr int SFX_COUNT = 4;

void load_sounds(void);
void play_effect(int effect, int volume, int pan, int frequency);
void play_win_sound(void);
void play_game_over_sound(void);
void play_hit_sound(int column);
void play_shot_sound(void);

#endif
