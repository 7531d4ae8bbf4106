// The game's ALSA sound driver, as the shutdown watch sees it.
#ifndef KX52_ALSA_DIGI_H
#define KX52_ALSA_DIGI_H

#include <allegro.h>
#include <atomic>

constexpr int DIGI_ALSA_PROMPT = AL_ID('A', 'L', 'S', 'P');

// Turns of the driver's feeder thread, one a wake: at least every 100 ms
// unless a write to the device blocks.
extern std::atomic<unsigned> sound_feeder_turns;

#endif
