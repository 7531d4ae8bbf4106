// What the game asks of its platform beyond the library's own interface:
// the procedures a port (ports/allegro-x11 on Unix and X11) gives, and that
// src/shell/platform_plain.cpp gives as nothing where the library needs no
// such help (Windows, the browser).
#ifndef KX52_PLATFORM_H
#define KX52_PLATFORM_H

// Descriptors 0 to 2 closed at start opened on the null device, first of all.
void open_standard_files(void);

// Quit signals: held while allegro_init runs, then caught for the loop.
void hold_quit_signals(void);
void catch_quit_signals(void);
void end_by_quit_signal(void);
void end_at_once(int status);

// The sound library's own complaints kept off stderr, unless asked for;
// whether the sound device answers in time, tried before any thread runs.
void quiet_sound_library(void);
bool sound_device_answers(void);

// Why the library could not start, when it says nothing itself.
const char *start_failure_reason(void);

// The display: the window's class, its loss, and its 15-bit colours.
void name_window_class(void);
void catch_display_loss(void);
void fix_display_colours(void);

// The window at SCALE times the game's size (0: the largest that fits the
// monitor it opens on), each pixel a SCALE by SCALE block: its size and
// place before the mode is set, its picture once it is.
void size_window(int scale);
void scale_window(int scale);
// The keyboard focus for the mapped window where no window manager gives it.
void focus_window(void);

// The main loop's own reading of the input, bounded under floods.
void limit_input(void);
void read_input(void);

// The watch that bounds shutdown, and an exit() the library is still up at,
// when the sound output stalls or crawls.
void watch_background_thread(void);
void start_shutdown_watch(void);
void end_shutdown_watch(void);

#endif
