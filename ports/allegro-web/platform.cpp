// The platform procedures in the browser, which has no signals, threads or
// X: the page is the one window, the game's module its one process, and its
// files are the ones the page writes into the module's current folder, and
// sounds.dat, which the module makes there itself before main.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "sounds/sounds_datafile.h"
#include "state/platform.h"

// Writes sounds.dat into the current folder, where the game loads it: the
// generator's own synthesis makes it here in a fraction of the time that
// its 167 kB (tones and noise, which do not compress) would take to come
// over a slow link.
static bool write_sounds_datafile(void)
{
   std::vector<unsigned char> bytes = make_sounds_datafile();
   FILE *f = fopen("sounds.dat", "wb");
   if (!f)
      return false;
   bool whole = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
   return fclose(f) == 0 && whole;
}
// Before main: the module's file system is up once its constructors run.
[[maybe_unused]] static const bool sounds_written = write_sounds_datafile();

void open_standard_files(void)
{
}
// The page shows the game's icon itself, as its favicon.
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
// The page's audio worklet takes the sound; it never holds the start.
bool sound_device_answers(void)
{
   return true;
}
// The web port's own driver is Allegro's only one in the browser.
void register_sound_driver(void)
{
}
// Ends the module now with STATUS, skipping what shutdown is left.
void end_at_once(int status)
{
   std::_Exit(status);
}
// Allegro says why it failed in the browser, if anything does.
const char *start_failure_reason(void)
{
   return "the library could not start";
}
void name_window_class(void)
{
}
void catch_display_loss(void)
{
}
void fix_display_colours(void)
{
}
// The page scales its canvas itself.
void size_window(int)
{
}
void scale_window(int)
{
}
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
void start_shutdown_watch(void)
{
}
void end_shutdown_watch(void)
{
}

// Reads up to WANT bytes: the text is a file in the module's memory, which
// never keeps a reader waiting.
size_t read_text_block(FILE *file, unsigned char *block, size_t want)
{
   return fread(block, 1, want, file);
}

// None beyond the current folder, where the page puts the data files.
const char *program_folder(int)
{
   return NULL;
}

// The module's file system keeps no folder open.
int hold_current_folder(void)
{
   return -1;
}
void return_to_held_folder(int)
{
}
