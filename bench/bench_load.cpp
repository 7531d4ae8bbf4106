// The cost of loading a full level text against a plain memcpy of the same
// bytes, the least any reading of it could cost.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

#include <benchmark/benchmark.h>

#include "playfield/playfield.h"
#include "state/game_state.h"

namespace {

// The largest text the game keeps: 1024 lines of 79 bytes and a line feed.
std::string full_text(void)
{
   std::string text;
   for (int line = 0; line < MAX_LINES; line++) {
      for (int column = 0; column < FIELD_COLS - 1; column++)
         text += (char)(33 + (line * 7 + column * 3) % 94);
      text += '\n';
   }
   return text;
}

// The full text in a temporary file, removed when the benchmark ends.
struct TEXT_FILE {
   std::string text;
   char path[32] = "/tmp/kx52-bench-XXXXXX";
   bool ok = false;

   TEXT_FILE() : text(full_text())
   {
      int fd = mkstemp(path);
      if (fd < 0)
         return;
      ok = write(fd, text.data(), text.size()) == (ssize_t)text.size();
      ok = close(fd) == 0 && ok;
   }
   ~TEXT_FILE() { unlink(path); }
};

// Seconds taken by one call.
template <typename CALL>
double seconds_of(CALL call)
{
   auto start = std::chrono::steady_clock::now();
   call();
   return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_load_text(benchmark::State &state)
{
   TEXT_FILE file;
   if (!file.ok) {
      state.SkipWithError("cannot write the text file");
      return;
   }
   game.text_path = file.path;
   for (auto _ : state)
      load_text();
   game.text_path = "kx52.cpp";
   state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)file.text.size());
}
BENCHMARK(BM_load_text)->Unit(benchmark::kMicrosecond);

// Loads and copies taken in turn, so both see the same machine load; the
// counter memcpys_per_load is the ratio of their total times.
void BM_load_in_memcpys(benchmark::State &state)
{
   TEXT_FILE file;
   if (!file.ok) {
      state.SkipWithError("cannot write the text file");
      return;
   }
   std::vector<char> copy(file.text.size());
   game.text_path = file.path;
   double loads = 0, copies = 0;
   for (auto _ : state) {
      loads += seconds_of([] { load_text(); });
      copies += seconds_of([&] {
         std::memcpy(copy.data(), file.text.data(), copy.size());
         benchmark::DoNotOptimize(copy.data());
         benchmark::ClobberMemory();
      });
   }
   game.text_path = "kx52.cpp";
   state.counters["memcpys_per_load"] = copies > 0 ? loads / copies : 0;
   state.counters["bytes"] = (double)file.text.size();
}
BENCHMARK(BM_load_in_memcpys)->Unit(benchmark::kMicrosecond);

}  // namespace
