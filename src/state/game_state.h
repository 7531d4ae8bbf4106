// The one record of game state: every field of the game, its unit and who
// writes it. There is exactly one instance, `game`.
#ifndef KX52_GAME_STATE_H
#define KX52_GAME_STATE_H

#include <atomic>

#include <aldumb.h>
#include <allegro.h>

constexpr int FIELD_COLS = 80;     // columns of the field, bytes per text line
constexpr int FIELD_ROWS = 60;     // rows of the field
constexpr int CELL_SIZE = 8;       // pixels per side of one character cell
constexpr int MAX_LINES = 1024;    // lines in the line table
constexpr int MAX_SHOTS = 1024;    // slots in the shot ring
constexpr int MAX_DEBRIS = 1024;   // slots in the debris ring

// The window is fixed at 640 by 480; these equal SCREEN_W and SCREEN_H once
// the mode is set, and keep their values where no mode is (headless tests).
constexpr int WINDOW_W = FIELD_COLS * CELL_SIZE;
constexpr int WINDOW_H = FIELD_ROWS * CELL_SIZE;

// The largest window scale: a window of 8 times 640 by 480 outgrows any
// screen sold today.
constexpr int MAX_WINDOW_SCALE = 8;

// One shot; free when x and y are both exactly 0.
struct SHOT {
   float x;    // pixels from the left edge; never changes after firing
   float y;    // pixels from the top edge, growing downward
   float vy;   // pixels per tick, negative: the shot climbs
};

// One debris particle; free when x and y are both exactly 0.
struct DEBRIS {
   float x, y;         // pixels
   float vx, vy;       // pixels per tick; positive vy falls
   float brightness;   // 255 when thrown, fading toward 0
};

struct GAME_STATE {
   // Playfield: text loading (load_text) and the scroll step (scroll_field).
   const char *text_path = "kx52.cpp";                // level text file; find_data_files, argv[1]
   unsigned char text_lines[MAX_LINES][FIELD_COLS];   // line k of the file; load_text
   int lines_left;                                    // lines not yet fed; load_text, scroll_field
   unsigned char field[FIELD_ROWS][FIELD_COLS];       // cells, row 0 on top; scroll, hits, draw
   int blank_rows;                                    // blank rows fed after the text; scroll_field
   int game_over;                                     // 0 while not lost; scroll_field
   int win_sound_played;   // 1 once the win sound started; update_game_end
   int frame_count;        // logic ticks run; update_game

   // Action: player, shots and debris.
   float player_x;              // pixels, 0 to WINDOW_W; main, move_player
   float player_y;              // pixels, fixed after start-up; main
   SHOT shots[MAX_SHOTS];       // the shot ring; fire_shot, move_shots
   int next_shot;               // slot of the next shot, 0 to 1023; fire_shot
   DEBRIS debris[MAX_DEBRIS];   // the debris ring; spawn_debris, update_debris
   int next_debris;             // slot of the next particle, 0 to 1023; spawn_debris

   // Data files, looked up once at start-up by find_data_files; the loaders
   // open these paths.
   const char *sounds_path = "sounds.dat";     // the sound effects
   const char *music_path = "tapeswirl.mod";   // the music module

   // The window: screen pixels per game pixel, 1 to MAX_WINDOW_SCALE, or 0
   // for the largest that fits the screen; read_command_line.
   int window_scale = 1;

   // Library handles, made at start-up by main and never released.
   BITMAP *page_a;                // first video page
   BITMAP *page_b;                // second video page
   BITMAP *back_page;             // the page drawn this turn; main loop swaps it
   BITMAP *echo;                  // previous frame's dim text; draw_frame
   DATAFILE *sounds;              // "sounds.dat", or NULL when unusable; load_sounds
   DUH *music;                    // "tapeswirl.mod", or NULL; start_music
   AL_DUH_PLAYER *music_player;   // the music's playback, or NULL; start_music

   // The timer thread's own, to tell a tick's normal pace from a burst.
   long long last_tick_us;   // steady clock at the last tick counted, µs; count_tick
   int tick_burst;           // ticks come back to back, this one included; count_tick

   // Fields shared between threads, each atomic: the input thread latches
   // keys, a signal handler notes its signal, the main thread takes them.
   std::atomic<int> ticks;               // logic ticks counted and not yet run; timer_tick
   std::atomic<unsigned> keys_down;      // watched keys held, a bit each (keys.h); latch_key_event
   std::atomic<unsigned> keys_latched;   // pressed, not yet looked at; latch_key_event
   std::atomic<int> quit_signal;         // signal ending the loop, or 0; on_quit_signal
   std::atomic<bool> loop_running;       // true once the loop has begun; run_main_loop
};

extern GAME_STATE game;

#endif
