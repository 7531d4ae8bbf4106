// The one instance of the game state; every field starts at zero but the
// default text path, the game's own main source file.
#include "state/game_state.h"

GAME_STATE game;
