// The form of a 4-channel ProTracker module read from its bytes: where the
// intro and the loop lie, and how much of the loop repeats itself.
#ifndef KX52_MUSIC_FORM_H
#define KX52_MUSIC_FORM_H

#include <string>
#include <vector>

struct MUSIC_FORM {
   std::string signature;        // "M.K." for a 4-channel ProTracker module
   int orders = 0;               // song length in order positions
   int restart = 0;              // order position the song goes on from
   bool tempo_changes = false;   // an Fxx command: the times below would not hold
   double order_seconds = 0;     // one order position (64 rows)
   double bar_seconds = 0;       // one bar (16 rows)
   int loop_bars = 0;
   int unique_loop_bars = 0;   // loop bars with no exact copy in the loop
   double first_repeat = 0;    // seconds to the first bar that copies an earlier one
   int progressions = 0;       // different root sequences among the loop's patterns
};

bool read_music_form(const char *path, MUSIC_FORM &form);

#endif
