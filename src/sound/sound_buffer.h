// The size of the sound output's buffer, chosen before the sound starts.
#ifndef KX52_SOUND_BUFFER_H
#define KX52_SOUND_BUFFER_H

// ALSA's periods: Allegro's mixing thread wakes every 10 ms and writes one
// period, so a period must hold more than 441 frames at 44100 Hz. Three of
// 512 frames, 35 ms, played minutes of held fire without an underrun
// beside eight busy loops on two cores; two underran there, up to 13
// times a minute, as did two of 768. Each period more adds 12 ms between
// a shot and its sound. Allegro's own choice is five of 1024, 116 ms.
constexpr int SOUND_ALSA_PERIOD = 512;
constexpr int SOUND_ALSA_PERIODS = 3;

void choose_sound_buffer(void);

#endif
