// What the game asks of its operating system beyond the library's own
// interface, the whole of it. Each folder of ports/ gives every procedure
// here for its system, and a build takes one of them: ports/allegro-x11 on
// Unix and X11, ports/allegro-windows on Windows, ports/allegro-web in the
// browser. The header sits on the lowest floor so that every layer may ask.
#ifndef KX52_PLATFORM_H
#define KX52_PLATFORM_H

#include <cstddef>
#include <cstdio>

// Descriptors 0 to 2 closed at start opened on the null device, first of all.
void open_standard_files(void);

// The window's icon, put in place before the library opens the window.
void set_window_icon(void);

// Quit signals: held while allegro_init runs, then caught for the loop.
void hold_quit_signals(void);
void catch_quit_signals(void);
void end_by_quit_signal(void);
void end_at_once(int status);

// The sound library's own complaints kept off stderr, unless asked for;
// whether the sound device answers in time, tried before any thread runs.
void quiet_sound_library(void);
bool sound_device_answers(void);
// The system's own sound driver put ahead of the library's, where the port
// has one; after allegro_init, before install_sound.
void register_sound_driver(void);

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

// Up to WANT bytes of the text FILE into BLOCK, whatever has come: a pipe is
// read as its writer writes. Where the system can wait on a pipe, Esc ends
// the wait; 0 is the end of the text, a read error or Esc.
size_t read_text_block(FILE *file, unsigned char *block, size_t want);

// The Nth of the folders beyond the current one that may hold the game's
// data files, from 0 in the order looked (beside the executable, then an
// install's own); NULL past the last.
const char *program_folder(int n);

// The current folder held open, for coming back to when it has no name (it
// was deleted, where the system allows that); -1 where it cannot be held.
int hold_current_folder(void);
// Enters the folder HELD and lets it go.
void return_to_held_folder(int held);

#endif
