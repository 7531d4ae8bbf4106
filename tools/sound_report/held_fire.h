// Space held in the game itself: the game's own logic run tick by tick on a
// field of targets, its shots and hits played through the offline mixer.
#ifndef KX52_HELD_FIRE_H
#define KX52_HELD_FIRE_H

#include <aldumb.h>

#include <cstdio>

#include "offline_mixer.h"

// Where the player stands: still when left equals right, else sweeping
// between the two, an arrow held all the way across.
struct STANCE {
   const char *name;
   float left, right;
};

// What one run played: the mix, the sounds the game asked for from the
// probe's start on, and what the mixer's voices made of them.
struct HELD_FIRE {
   STEREO sound;
   long shots_asked, hits_asked;
   VOICE_TALLY shot, hit, win, loss;
};

// A text of LINES lines made of one byte: every cell of a line, or words
// laid out as source code lays them out.
struct TEXT {
   int lines;
   unsigned char fill;
   bool code_like;
};

void write_code_like_field(int lines, FILE *out);

HELD_FIRE play_held_fire(const STANCE &stance, TEXT text, double probe_from, double seconds,
                         AL_DUH_PLAYER *music);

#endif
