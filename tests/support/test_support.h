// Shared test support: headless Allegro, a clean game state, and a record
// of every effect the game starts.
#ifndef KX52_TEST_SUPPORT_H
#define KX52_TEST_SUPPORT_H

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "state/game_state.h"

// One call of play_sample, as the game made it.
struct PLAYED_SAMPLE {
   int effect;   // index of the sample in game.sounds, -1 when unknown
   int volume, pan, frequency, loop;
};

// Every play_sample call since the last reset_game().
extern std::vector<PLAYED_SAMPLE> played_samples;

// When set, called after each play_sample call is recorded: a test can look
// at the game at the moment an effect starts.
extern void (*play_sample_hook)(void);

// Puts every field of `game` back to its starting value and forgets the
// recorded samples.
void reset_game();

// Points game.sounds at four stand-in samples so effects are recorded.
void install_fake_sounds();

// Makes 640 by 480 memory bitmaps for back_page and echo.
void create_test_bitmaps();

// Writes bytes to a fresh temporary file and returns its path.
std::string write_temp_file(const std::string &bytes);

// Ends the test program as a failure when it outlives SECONDS from here: a
// fault that leaves two threads waiting on each other, or a loop waiting
// for what never comes, fails the test instead of holding the run. Put one
// at the top of a test whose threads wait on each other.
class DEADLINE {
 public:
   explicit DEADLINE(int seconds);
   ~DEADLINE();

 private:
   std::mutex mutex;
   std::condition_variable ended;
   bool done = false;
   std::thread watch;
};

#endif
