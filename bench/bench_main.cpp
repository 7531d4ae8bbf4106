// The benchmark program: Allegro headless, then every registered benchmark.
#include <cerrno>
#include <cstdlib>

#include <benchmark/benchmark.h>

#include "state/game_state.h"

int main(int argc, char **argv)
{
   if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0)
      return 1;
   set_color_depth(32);
   benchmark::Initialize(&argc, argv);
   if (benchmark::ReportUnrecognizedArguments(argc, argv))
      return 1;
   benchmark::RunSpecifiedBenchmarks();
   benchmark::Shutdown();
   return 0;
}
