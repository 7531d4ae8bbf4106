// The size of the sound output's buffer, chosen before the sound starts.
#ifndef KX52_SOUND_BUFFER_H
#define KX52_SOUND_BUFFER_H

// ALSA's periods: Allegro's mixing thread wakes every 10 ms and writes one
// period, so a period must hold at least 441 frames at 44100 Hz; two of
// them, 23 ms, played without an underrun in held fire on two loaded cores.
// Allegro's own choice is five of 1024 frames, 116 ms.
constexpr int SOUND_ALSA_PERIOD = 512;
constexpr int SOUND_ALSA_PERIODS = 2;

void choose_sound_buffer(void);

#endif
