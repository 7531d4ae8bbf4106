// The platform procedures where the library needs no help of the game's:
// Windows' input runs in a thread of its own that nothing else blocks, its
// console's signals keep their usual meaning and its display is not lost
// through the program; the browser has no signals, threads or X.
#include <allegro.h>
#include <cstdlib>

#include "shell/platform.h"

void open_standard_files(void)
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
// The sound device is met by the library alone here.
bool sound_device_answers(void)
{
   return true;
}
// Ends the process now with STATUS, skipping what shutdown is left.
void end_at_once(int status)
{
   std::_Exit(status);
}
// The library says why it failed on these platforms, if anything does.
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
void size_window(int scale)
{
   (void)scale;
}
void focus_window(void)
{
}
// On Windows the windowed DirectDraw driver stretches each pixel itself
// (ports/allegro-windows/allegro-window-scale.patch); the browser scales
// its canvas in the page.
void scale_window(int scale)
{
#ifdef ALLEGRO_WINDOWS
   win_set_window_scale(scale);
#else
   (void)scale;
#endif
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
// Windows' shutdown and display watches are its port's
// (ports/allegro-windows): Wine's mixer can block the removal of the
// sound, and a display lost under Wine leaves the process spinning.
#ifndef _WIN32
void catch_display_loss(void)
{
}
void start_shutdown_watch(void)
{
}
void end_shutdown_watch(void)
{
}
#endif
