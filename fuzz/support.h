// What the fuzz targets share: headless Allegro, the input as a file, and
// a clean game state.
#ifndef KX52_FUZZ_SUPPORT_H
#define KX52_FUZZ_SUPPORT_H

#include <cstddef>
#include <cstdint>

// Installs Allegro with no system driver at 32 bits per pixel, once per
// process; DUMB reads files through Allegro's packfiles as in the game.
void install_headless_allegro(void);

// Writes the input to this process's own scratch file and returns its path.
const char *write_input_file(const uint8_t *data, size_t size);

// Puts every field of `game` but the tick counter back to zero.
void reset_game_state(void);

#endif
