// The four sound effects of "sounds.dat".
#ifndef KX52_EFFECTS_H
#define KX52_EFFECTS_H

// Objects of "sounds.dat", by position.
constexpr int SFX_WIN = 0;
constexpr int SFX_GAME_OVER = 1;
constexpr int SFX_HIT = 2;
constexpr int SFX_SHOT = 3;
constexpr int SFX_COUNT = 4;

// The mixer's voices, the music's stream among them: enough that held fire
// leaves most shots and hits whole instead of taking each other's voices.
constexpr int SOUND_VOICES = 32;
// Allegro's volume per voice: a centred voice at volume 255 comes out at a
// quarter of full scale, the music too. Half would leave too little room
// for the shots that a late frame starts at once: the ticks it catches up
// on fire together, their sounds start in step and their peaks add up,
// and at the left edge, where the shots' pan of 448 plays them 1.8 times
// louder on one side, a few of them over the music clip.
constexpr int VOICE_VOLUME_SCALE = 2;
// Ranks of the samples for a voice when all are busy: a sound can take the
// voice of one of its own rank or below, the oldest first. The win and the
// loss outrank everything, so the shots and hits around them never cut
// them off; hits rank below the shot, which keeps Allegro's default of 128
// (DUMB's player gives the music's stream 255), so in the densest hail of
// hits every shot is still heard whole and the hits share what voices are
// left.
constexpr int END_SOUND_PRIORITY = 255;
constexpr int HIT_PRIORITY = 96;

void reserve_sound_voices(void);
bool install_game_sound(const char *config_path);

void load_sounds(void);
void play_effect(int effect, int volume, int pan, int frequency);
void play_win_sound(void);
void play_game_over_sound(void);
void play_hit_sound(int column);
void play_shot_sound(void);

#endif
