// The size of the sound output's buffer, chosen before the sound starts.
#ifndef KX52_SOUND_BUFFER_H
#define KX52_SOUND_BUFFER_H

#include <allegro.h>

// ALSA's periods, as the game's own ALSA driver feeds them: a period is
// mixed and written as soon as the device has room for it. Three of 256
// frames, 17 ms, played minutes of held fire without an underrun beside
// eight busy loops on two cores; two of 256 underran there now and then
// (4 times in one minute of four), two of 128 a dozen times a minute.
// Each period more adds 6 ms between a shot and its sound.
constexpr int SOUND_ALSA_PERIOD = 256;
constexpr int SOUND_ALSA_PERIODS = 3;

// The periods for Allegro's own ALSA driver, when the player's digi_card
// names it: it writes one period per 10 ms turn of its thread, so a period
// must hold more than 441 frames at 44100 Hz; three of 512, 35 ms, played
// without an underrun under the same load, two underran. Allegro's own
// default is five of 1024, 116 ms.
constexpr int SOUND_ALLEGRO_ALSA = AL_ID('A', 'L', 'S', 'A');
constexpr int SOUND_ALLEGRO_ALSA_PERIOD = 512;
constexpr int SOUND_ALLEGRO_ALSA_PERIODS = 3;

void choose_sound_buffer(void);

#endif
