// The main loop and the logic tick.
#include "shell/loop.h"
#include "action/action.h"
#include "action/key_latch.h"
#include "playfield/playfield.h"
#include "render/render.h"
#include "shell/platform.h"
#include "sound/music.h"
#include "state/game_state.h"

// Counts one logic tick; runs in the timer's own thread.
void timer_tick(void)
{
   game.ticks++;
}

// One logic tick of 1/60 second.
void update_game(void)
{
   update_game_end();
   game.frame_count++;
   if (game.frame_count % SCROLL_TICKS == 0)
      scroll_field();
   move_player();
   fire_shots();
   move_shots();
   update_debris();
}

// Runs every tick counted so far, however many, before the next frame.
void run_pending_ticks(void)
{
   while (game.ticks > 0) {
      update_game();
      game.ticks--;
   }
}

// Shows the page just drawn and draws the next frame into the other.
static void flip_pages(void)
{
   show_video_bitmap(game.back_page);
   game.back_page = game.back_page == game.page_a ? game.page_b : game.page_a;
}

// Whether the game is to end: Esc held or tapped since the last turn, or a
// signal that ends it.
static bool quit_requested(void)
{
   return key_held_or_tapped(KEY_ESC) || game.quit_signal != 0;
}

// Runs ticks and draws frames, one frame per retrace, until Esc or a signal
// ends the game.
void run_main_loop(void)
{
   game.loop_running = true;
   for (;;) {
      read_input();
      if (quit_requested())
         break;
      clear_page();
      run_pending_ticks();
      draw_frame();
      flip_pages();
      vsync();
      poll_music();
   }
}
