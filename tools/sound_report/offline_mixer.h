// Allegro's own sample mixer driven offline: the game's sounds mixed exactly
// as its sound thread mixes them, but as fast as the machine can, into memory.
#ifndef KX52_OFFLINE_MIXER_H
#define KX52_OFFLINE_MIXER_H

#include <vector>

constexpr int MIX_RATE = 44100;     // frames per second, as Allegro's default
constexpr int MIX_FRAGMENT = 441;   // frames mixed per call: 10 ms

// Interleaved stereo output, signed 16-bit values.
typedef std::vector<short> STEREO;

// What became of the voices one sample was given while the probe ran.
struct VOICE_TALLY {
   long started;    // voices the mixer started for it
   long whole;      // played to their end
   long cut;        // taken for another sound before their end
   long unmixed;    // of those cut, taken before a single frame was mixed
};

bool install_offline_sound(void);
int mixer_voices(void);
void mix_fragment(STEREO &out);
long mixed_frames(void);
void start_voice_probe(void);
VOICE_TALLY voice_tally(const void *sample);

#endif
