// What the music adds to start-up: loading the module with its initial
// run-through, beside the same start-up step with no module to load.
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "state/game_state.h"
#include "sound/music.h"

namespace {

// Runs start_music in FOLDER, from a clean slate each time.
void run_start_music(benchmark::State &state, const char *folder)
{
   char previous[4096];
   if (!getcwd(previous, sizeof previous) || chdir(folder) != 0) {
      state.SkipWithError("cannot enter the folder");
      return;
   }
   register_music_files();
   for (auto _ : state) {
      start_music();
      benchmark::DoNotOptimize(game.music);
      // The game never unloads its music; the benchmark must, to repeat.
      if (game.music)
         unload_duh(game.music);
      game.music = NULL;
      game.music_player = NULL;
   }
   if (chdir(previous) != 0)
      state.SkipWithError("cannot go back");
}

void BM_start_music_with_module(benchmark::State &state)
{
   run_start_music(state, KX52_SOURCE_DIR "/assets");
}
BENCHMARK(BM_start_music_with_module)->Unit(benchmark::kMillisecond);

void BM_start_music_without_module(benchmark::State &state)
{
   run_start_music(state, "/");
}
BENCHMARK(BM_start_music_without_module)->Unit(benchmark::kMillisecond);

}  // namespace
