// Runs the library's own loader on a file, without the game's checks, in a
// child process (tests/danger/load_unchecked), to show what the file does
// to the library: the evidence behind each refusal rule of the data checks,
// and behind each variant they accept.
#ifndef KX52_LIBRARY_OUTCOME_H
#define KX52_LIBRARY_OUTCOME_H

#include <string>

// What the loader did. SAFE_* only when memcheck saw no error either.
enum LIBRARY_OUTCOME {
   SAFE_LOADED,    // loaded and used the file
   SAFE_REFUSED,   // refused the file cleanly
   CRASHED,        // died of a signal (an abort on a double free included)
   HUNG,           // still running after the time limit
   MEMORY_ERROR,   // memcheck saw a read or write out of bounds or a bad free
   NOT_RUN,        // load_unchecked could not be started or set up
};

// Whether these runs exist in this build: not under a sanitizer, whose
// runtime neither memcheck nor the memory limit below can host.
bool library_outcomes_available();

// Runs `load_unchecked KIND FILE` (KIND "mod" or "dat") on bytes: first
// alone, under a 1 GB address-space limit (the game's start-up must stay
// far below it) and a time limit; when that ends normally, once more under
// valgrind's memcheck. Returns the first danger seen, or the safe outcome.
LIBRARY_OUTCOME run_library_loader(const char *kind, const std::string &bytes);

// The outcome's name, for test messages.
const char *outcome_name(LIBRARY_OUTCOME outcome);

#endif
