// The game's sound effects as the bytes of assets/sounds.dat.
#ifndef KX52_SOUNDS_DATAFILE_H
#define KX52_SOUNDS_DATAFILE_H

#include <vector>

// Synthesises the four effects and returns the uncompressed datafile that
// holds them, in the game's order: win, loss, hit, shot.
std::vector<unsigned char> make_sounds_datafile(void);

#endif
