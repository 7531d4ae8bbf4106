// The data file lookup: the current folder first, so a folder of one's own
// data wins; then beside the executable (a build's run folder, and on
// Windows the unpacked zip or the installed game, which keep their data
// there); on other systems then ../share/kx52 from the executable's folder
// (an install moved to another prefix, or unpacked into a scratch root) and
// last the data folder the build was configured for.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "shell/data_files.h"
#include "state/game_state.h"

namespace fs = std::filesystem;

// The executable's own folder, or an empty path when the system cannot say.
static fs::path executable_folder(void)
{
#ifdef _WIN32
   // The C runtime's full path of the running program.
   const char *exe = _pgmptr;
   if (!exe || !exe[0])
      return fs::path();
   fs::path path(exe);
#else
   std::error_code error;
   fs::path path = fs::read_symlink("/proc/self/exe", error);
   if (error)
      return fs::path();
#endif
   return path.parent_path();
}

// The folders looked in, in order, without repeats; "" is the current folder.
std::vector<std::string> data_folders(void)
{
   std::vector<std::string> folders = {""};
   fs::path exe = executable_folder();
   if (!exe.empty())
      folders.push_back(exe.lexically_normal().string());
#ifndef _WIN32
   // Windows has no share folder: a configured Unix path there would only
   // name a folder that does not exist in --help.
   if (!exe.empty())
      folders.push_back((exe / ".." / "share" / "kx52").lexically_normal().string());
   folders.push_back(fs::path(KX52_DATA_DIR).lexically_normal().string());
#endif
   std::vector<std::string> unique;
   for (const std::string &folder : folders)
      if (std::find(unique.begin(), unique.end(), folder) == unique.end())
         unique.push_back(folder);
   return unique;
}

// Whether PATH is a file that can be opened for reading.
static bool readable_file(const std::string &path)
{
   std::error_code error;
   if (!fs::is_regular_file(path, error))
      return false;
   FILE *file = fopen(path.c_str(), "rb");
   if (!file)
      return false;
   fclose(file);
   return true;
}

// The path of NAME in the first folder that holds it readable; NAME itself,
// relative to the current folder, when none does.
std::string find_data_file(const std::vector<std::string> &folders, const char *name)
{
   for (const std::string &folder : folders) {
      std::string path = folder.empty() ? name : (fs::path(folder) / name).string();
      if (readable_file(path))
         return path;
   }
   return name;
}

// Points the data file paths, the default text's included, at the copies
// found; runs once at start-up, before the loaders see the names.
void find_data_files(void)
{
   // The paths the game state points to live as long as the process.
   static std::string sounds, music, text;
   std::vector<std::string> folders = data_folders();
   sounds = find_data_file(folders, game.sounds_path);
   music = find_data_file(folders, game.music_path);
   text = find_data_file(folders, game.text_path);
   game.sounds_path = sounds.c_str();
   game.music_path = music.c_str();
   game.text_path = text.c_str();
}
