// Allegro's own sample mixer driven offline: the game's sounds mixed exactly
// as its sound thread mixes them, but as fast as the machine can, into memory.
#ifndef KX52_OFFLINE_MIXER_H
#define KX52_OFFLINE_MIXER_H

#include <vector>

constexpr int MIX_RATE = 44100;     // frames per second, as Allegro's default
constexpr int MIX_FRAGMENT = 441;   // frames mixed per call: 10 ms

// Interleaved stereo output, signed 16-bit values.
typedef std::vector<short> STEREO;

bool install_offline_sound(void);
void mix_fragment(STEREO &out);
long mixed_frames(void);

#endif
