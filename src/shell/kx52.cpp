// kx52: the lines of a text file scroll down the window; shoot them away
// before a printable character leaves the bottom row.
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "playfield/playfield.h"
#include "shell/command_line.h"
#include "shell/data_files.h"
#include "shell/loop.h"
#include "shell/shutdown.h"
#include "shell/window_name.h"
#include "sound/effects.h"
#include "sound/music.h"
#include "sound/sound_buffer.h"
#include "state/game_state.h"
#include "state/keys.h"
#include "state/platform.h"

// Ends start-up when the library or the window cannot be had: one line on
// stderr, status 1. Where Allegro gives no reason of its own, the platform
// tells what it can.
static int fail_start(const char *what)
{
   const char *why = allegro_error[0] ? allegro_error : start_failure_reason();
   fprintf(stderr, "kx52: %s failed: %s\n", what, why);
   return 1;
}

// Creates the two video pages, or neither.
static bool create_pages(void)
{
   game.page_a = create_video_bitmap(WINDOW_W, WINDOW_H);
   game.page_b = create_video_bitmap(WINDOW_W, WINDOW_H);
   if (game.page_a && game.page_b)
      return true;
   if (game.page_a)
      destroy_bitmap(game.page_a);
   if (game.page_b)
      destroy_bitmap(game.page_b);
   game.page_a = game.page_b = NULL;
   return false;
}

// Sets the windowed mode and makes its two pages. A window with no virtual
// screen may hold one page only (X11 does), so the mode is set again with
// room for two before giving up.
static bool open_window(int *status)
{
   name_window();
   if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, WINDOW_W, WINDOW_H, 0, 0) != 0) {
      *status = fail_start("set_gfx_mode");
      return false;
   }
   if (create_pages())
      return true;
   if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, WINDOW_W, WINDOW_H, 0, 2 * WINDOW_H) == 0
       && create_pages())
      return true;
   set_gfx_mode(GFX_TEXT, 0, 0, 0, 0);
   allegro_message("Unable to create two video memory pages\n");
   *status = 1;
   return false;
}

// Makes the echo bitmap, cleared to the mask colour so the first frame's
// layers draw nothing.
static bool create_echo(void)
{
   game.echo = create_bitmap(WINDOW_W, WINDOW_H);
   if (!game.echo)
      return false;
   clear_to_color(game.echo, makecol(255, 0, 255));
   return true;
}

// Installs the sound when the device answered in time; without it the game
// plays silent and says so in one line.
static void start_sound(bool answers, const char *config_path)
{
   if (!answers)
      fprintf(stderr, "kx52: the sound device did not answer: playing without sound\n");
   else if (!install_game_sound(config_path))
      fprintf(stderr, "kx52: no sound device could be opened: playing without sound\n");
}

int main(int argc, char *argv[])
{
   open_standard_files();
   find_data_files();
   int status = 0;
   if (!read_command_line(argc, argv, &status))
      return status;
   set_window_icon();
   quiet_sound_library();
   // Tried before any thread of the game's or the library's exists.
   bool sound_answers = sound_device_answers();
   hold_quit_signals();
   // The signals are caught, and the thread that held them ends, whether or
   // not the library started.
   int started = allegro_init();
   catch_quit_signals();
   if (started != 0)
      return fail_start("allegro_init");
   catch_display_loss();
   watch_background_thread();
   register_music_files();
   // Allegro's Ctrl+Alt+End exit is off: on X11 it only sends SIGTERM, which
   // ends the game as Esc does, and on Windows it aborts without shutting
   // the sound and the window down. Esc, Ctrl-C and SIGTERM end the game.
   three_finger_flag = FALSE;
   install_keyboard();
   keyboard_lowlevel_callback = latch_key_event;
   install_timer();
   register_sound_driver();
   choose_sound_buffer();
   start_sound(sound_answers, argv[0]);
   // Only the seed's low bits matter: they change every second.
   srand((unsigned)time(NULL));
   set_color_depth(32);

   size_window(game.window_scale);
   if (!open_window(&status))
      return status;
   limit_input();
   fix_display_colours();
   scale_window(game.window_scale);
   focus_window();
   if (!create_echo()) {
      fprintf(stderr, "kx52: not enough memory for the echo bitmap\n");
      return 1;
   }
   load_sounds();
   install_int_ex(timer_tick, BPS_TO_TIMER(60));
   game.back_page = game.page_b;
   game.player_x = WINDOW_W / 2;
   game.player_y = WINDOW_H - 20;
   start_music();
   load_text();

   run_main_loop();

   shut_down();
   return 0;
}
END_OF_MAIN()
