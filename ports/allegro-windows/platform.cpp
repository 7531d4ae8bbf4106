// The platform procedures on Windows, where the library needs little help
// of the game's: its input runs in a thread of its own that nothing else
// blocks, its console's signals keep their usual meaning and its display is
// not lost through the program but under Wine. The shutdown watch is
// shutdown_watch.cpp's, the display watch display_watch.cpp's.
#include <allegro.h>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "state/platform.h"

void open_standard_files(void)
{
}
// The window's icon is the executable's resource "ALLEGRO_ICON"
// (assets/kx52.rc), which Allegro gives its window class.
void set_window_icon(void)
{
}
void hold_quit_signals(void)
{
}
void catch_quit_signals(void)
{
}
void end_by_quit_signal(void)
{
}
void quiet_sound_library(void)
{
}
// The sound device is met by the library alone on Windows.
bool sound_device_answers(void)
{
   return true;
}
// Allegro's DirectSound driver plays the sound on Windows.
void register_sound_driver(void)
{
}
// Ends the process now with STATUS, skipping what shutdown is left.
void end_at_once(int status)
{
   std::_Exit(status);
}
// Allegro says why it failed on Windows, if anything does.
const char *start_failure_reason(void)
{
   return "the library could not start";
}
void name_window_class(void)
{
}
void fix_display_colours(void)
{
}
// The window is sized and placed after the mode is set, where the
// windowed DirectDraw driver stretches each pixel itself
// (allegro-window-scale.patch).
void size_window(int)
{
}
void scale_window(int scale)
{
   win_set_window_scale(scale);
}
// Windows gives the focus to the window it shows.
void focus_window(void)
{
}
void limit_input(void)
{
}
void read_input(void)
{
}
void watch_background_thread(void)
{
}

// Reads up to WANT bytes; Windows has no wait on a pipe that Esc can end.
size_t read_text_block(FILE *file, unsigned char *block, size_t want)
{
   return fread(block, 1, want, file);
}

// The executable's folder, where the unpacked zip and the installed game
// keep their data; "" when the C runtime cannot say.
static std::string find_program_folder(void)
{
   // The C runtime's full path of the running program.
   const char *exe = _pgmptr;
   if (!exe || !exe[0])
      return "";
   return std::filesystem::path(exe).parent_path().lexically_normal().string();
}

// Beside the executable only: Windows has no share folder.
const char *program_folder(int n)
{
   static const std::string beside = find_program_folder();
   return n == 0 && !beside.empty() ? beside.c_str() : NULL;
}

// The current folder always has a name on Windows: it cannot be deleted
// while a process is in it.
int hold_current_folder(void)
{
   return -1;
}
void return_to_held_folder(int)
{
}
