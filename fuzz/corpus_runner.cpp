// Runs a fuzz target over every file of the folders (or the files) named on
// the command line without libFuzzer, so a normal build replays the corpus.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace fs = std::filesystem;

// Every regular file named, or found directly in a folder named, in order.
static std::vector<fs::path> list_inputs(int argc, char **argv)
{
   std::vector<fs::path> inputs;
   for (int k = 1; k < argc; k++) {
      std::error_code error;
      if (fs::is_directory(argv[k], error)) {
         std::vector<fs::path> found;
         for (const fs::directory_entry &entry : fs::directory_iterator(argv[k], error))
            if (entry.is_regular_file())
               found.push_back(entry.path());
         std::sort(found.begin(), found.end());
         inputs.insert(inputs.end(), found.begin(), found.end());
      }
      else
         inputs.push_back(argv[k]);
   }
   return inputs;
}

int main(int argc, char **argv)
{
   std::vector<fs::path> inputs = list_inputs(argc, argv);
   if (inputs.empty()) {
      fprintf(stderr, "corpus_runner: no input found\n");
      return 1;
   }
   for (const fs::path &path : inputs) {
      std::ifstream in(path, std::ios::binary);
      if (!in) {
         fprintf(stderr, "corpus_runner: cannot read %s\n", path.c_str());
         return 1;
      }
      std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                 std::istreambuf_iterator<char>());
      // An empty vector's data() may be NULL; libFuzzer never passes NULL.
      static const uint8_t none = 0;
      LLVMFuzzerTestOneInput(bytes.empty() ? &none : bytes.data(), bytes.size());
   }
   printf("corpus_runner: %zu inputs ran\n", inputs.size());
   return 0;
}
