// The command line. --help, -h and --version answer on stdout and end the
// program before the library, the window or the sound device is touched;
// --scale sets the window's size; any other argument is the level text,
// relative to the current folder. An unknown option, a bad scale or a
// second text ends the program with status 2 and the usage on stderr.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "shell/command_line.h"
#include "shell/data_files.h"
#include "state/game_state.h"

static const char USAGE_LINES[] = "Usage: kx52 [--scale N|auto] [TEXT-FILE]\n"
                                  "       kx52 --help | -h | --version\n";

// What the game is, its options and keys, and where it looks for its data.
static void print_usage(void)
{
   printf("%s"
          "\n"
          "The lines of TEXT-FILE scroll down the window: shoot them away before a\n"
          "printable character leaves the bottom row, and let the whole text pass\n"
          "to win. Without TEXT-FILE the text is the game's own main source,\n"
          "kx52.cpp. Lines are cut at 79 bytes, and the first 1024 lines are used.\n"
          "To play a file named like an option, give its path: kx52 ./--help\n"
          "\n"
          "  --scale N      a window N times 640 by 480 (N from 1 to %d), each pixel\n"
          "                 an N by N block; 1 unless given\n"
          "  --scale auto   the largest N whose window fits the monitor it opens on\n"
          "  --help, -h     this text;  --version  the version\n"
          "\n"
          "Keys: Left and Right move, Space fires, Esc quits.\n"
          "\n"
          "Without a sound device the game plays silent and says so in one line;\n"
          "KX52_ALSA_ERRORS=1 in the environment shows the sound library's own messages.\n"
          "\n"
          "sounds.dat, tapeswirl.mod and the default kx52.cpp are looked up in:\n",
          USAGE_LINES, MAX_WINDOW_SCALE);
   for (const std::string &folder : data_folders())
      printf("  %s\n", folder.empty() ? "the current folder" : folder.c_str());
}

// Says what is wrong with the command line (WHAT, then ARGUMENT quoted
// unless null), then the usage; status 2.
static bool refuse(int *status, const char *what, const char *argument)
{
   if (argument)
      fprintf(stderr, "kx52: %s '%s'\n%s", what, argument, USAGE_LINES);
   else
      fprintf(stderr, "kx52: %s\n%s", what, USAGE_LINES);
   *status = 2;
   return false;
}

// Reads a scale: "auto" (0) or a whole number from 1 to MAX_WINDOW_SCALE.
static bool read_scale(const char *text, int *scale)
{
   if (strcmp(text, "auto") == 0) {
      *scale = 0;
      return true;
   }
   if (text[0] < '1' || text[0] > '0' + MAX_WINDOW_SCALE || text[1] != '\0')
      return false;
   *scale = text[0] - '0';
   return true;
}

// Answers --help, -h or --version on stdout.
static bool answer(const char *option, int *status)
{
   if (strcmp(option, "--version") == 0)
      printf("kx52 %s\n", KX52_VERSION);
   else
      print_usage();
   // An answer that could not be written (a full disk, a closed pipe) fails.
   *status = fflush(stdout) == 0 ? 0 : 1;
   return false;
}

// Handles the options and takes one text path; "--" ends the options.
// Returns false, with the exit status, when the program is done.
bool read_command_line(int argc, char *argv[], int *status)
{
   *status = 0;
   bool options = true;
   const char *text = nullptr;
   for (int i = 1; i < argc; i++) {
      const char *arg = argv[i];
      if (options && arg[0] == '-' && arg[1] != '\0') {
         if (strcmp(arg, "--") == 0) {
            options = false;
         } else if (strcmp(arg, "--help") == 0 || strcmp(arg, "-h") == 0
                    || strcmp(arg, "--version") == 0) {
            return answer(arg, status);
         } else if (strcmp(arg, "--scale") == 0 || strncmp(arg, "--scale=", 8) == 0) {
            const char *value = arg[7] == '=' ? arg + 8 : argv[++i];
            if (!value)
               return refuse(status, "--scale needs a value: 1 to 8 or auto", nullptr);
            if (!read_scale(value, &game.window_scale))
               return refuse(status, "--scale takes 1 to 8 or auto, not", value);
         } else {
            return refuse(status, "unknown option", arg);
         }
      } else if (text) {
         return refuse(status, "one text file only; extra argument", arg);
      } else {
         text = arg;
      }
   }
   if (text)
      game.text_path = text;
   return true;
}
