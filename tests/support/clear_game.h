// Puts the one game state back to its load-time zeroes, for the programs
// that play many games in one process: tests, benchmarks and fuzzers.
#ifndef KX52_CLEAR_GAME_H
#define KX52_CLEAR_GAME_H

#include <cstddef>
#include <cstring>

#include "state/game_state.h"

// Zeroes every field; the data file paths and the window's scale go back
// to their defaults.
inline void clear_game_state()
{
   // Every field before the atomic counter is plain data.
   std::memset(static_cast<void *>(&game), 0, offsetof(GAME_STATE, ticks));
   static const GAME_STATE defaults{};
   game.text_path = defaults.text_path;
   game.sounds_path = defaults.sounds_path;
   game.music_path = defaults.music_path;
   game.window_scale = defaults.window_scale;
   game.ticks = 0;
   game.keys_down = 0;
   game.keys_latched = 0;
   game.quit_signal = 0;
   game.loop_running = false;
}

#endif
