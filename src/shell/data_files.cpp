// The data file lookup: the current folder first, so a folder of one's own
// data wins; then the folders the platform names (program_folder): beside
// the executable, and where an install keeps its data.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "shell/data_files.h"
#include "state/game_state.h"
#include "state/platform.h"

namespace fs = std::filesystem;

// The folders looked in, in order, without repeats; "" is the current folder.
std::vector<std::string> data_folders(void)
{
   std::vector<std::string> folders = {""};
   for (int n = 0; program_folder(n); n++)
      folders.push_back(program_folder(n));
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
