// The command line. --help, -h and --version answer on stdout and end the
// program before the library, the window or the sound device is touched;
// any other first argument is the level text, relative to the current folder.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "shell/command_line.h"
#include "shell/data_files.h"
#include "state/game_state.h"

// What the game is, its keys, and where it looks for its data.
static void print_usage(void)
{
   printf("Usage: kx52 [TEXT-FILE]\n"
          "       kx52 --help | -h | --version\n"
          "\n"
          "The lines of TEXT-FILE scroll down the window: shoot them away before a\n"
          "printable character leaves the bottom row, and let the whole text pass\n"
          "to win. Without TEXT-FILE the text is the game's own main source,\n"
          "kx52.cpp. Lines are cut at 79 bytes, and the first 1024 lines are used.\n"
          "To play a file named like an option, give its path: kx52 ./--help\n"
          "\n"
          "Keys: Left and Right move, Space fires, Esc quits.\n"
          "\n"
          "sounds.dat, tapeswirl.mod and the default kx52.cpp are looked up in:\n");
   for (const std::string &folder : data_folders())
      printf("  %s\n", folder.empty() ? "the current folder" : folder.c_str());
}

// Handles the options; a first argument that is none of them becomes the
// text path. Returns false, with the exit status, when the program is done.
bool read_command_line(int argc, char *argv[], int *status)
{
   *status = 0;
   if (argc < 2)
      return true;
   const char *first = argv[1];
   bool help = strcmp(first, "--help") == 0 || strcmp(first, "-h") == 0;
   if (!help && strcmp(first, "--version") != 0) {
      game.text_path = first;
      return true;
   }
   if (help)
      print_usage();
   else
      printf("kx52 %s\n", KX52_VERSION);
   // An answer that could not be written (a full disk, a closed pipe) fails.
   *status = fflush(stdout) == 0 ? 0 : 1;
   return false;
}
