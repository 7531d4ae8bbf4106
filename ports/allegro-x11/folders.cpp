// The game's folders on Unix: where its data files may be installed, and the
// current folder held open to come back to.
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>
#include <vector>

#include "state/platform.h"

namespace fs = std::filesystem;

// Beside the executable (a build's run folder), ../share/kx52 from it (an
// install moved to another prefix, or unpacked into a scratch root), and
// last the data folder the build was configured for.
static std::vector<std::string> find_program_folders(void)
{
   std::vector<std::string> folders;
   std::error_code error;
   fs::path exe = fs::read_symlink("/proc/self/exe", error).parent_path();
   if (!error && !exe.empty()) {
      folders.push_back(exe.lexically_normal().string());
      folders.push_back((exe / ".." / "share" / "kx52").lexically_normal().string());
   }
   folders.push_back(fs::path(KX52_DATA_DIR).lexically_normal().string());
   return folders;
}

// The Nth program folder, found on the first call.
const char *program_folder(int n)
{
   static const std::vector<std::string> folders = find_program_folders();
   return n < (int)folders.size() ? folders[n].c_str() : NULL;
}

// A descriptor of the current folder, which works even once it is deleted.
int hold_current_folder(void)
{
   return open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// Enters the folder HELD and closes its descriptor; -1 holds nothing.
void return_to_held_folder(int held)
{
   if (held == -1)
      return;
   if (fchdir(held) != 0) {
      // Nowhere else to go: the data file is loaded all the same.
   }
   close(held);
}
