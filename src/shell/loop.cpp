// The main loop and the logic tick.
#include <chrono>

#include "action/action.h"
#include "playfield/playfield.h"
#include "render/render.h"
#include "shell/loop.h"
#include "sound/music.h"
#include "state/game_state.h"
#include "state/keys.h"
#include "state/platform.h"

// Ticks a gap may count. The timer thread ticks every 16.7 ms whatever the
// frames do, so a slow frame is caught up tick by tick. When the timer's own
// clock skips (the process stopped, the machine suspended), the library
// counts every missed tick at once on resume; of such a burst only 250 ms
// count, so the game goes on where it stopped instead of leaping ahead.
constexpr int GAP_TICKS = 15;
constexpr long long BACK_TO_BACK_US = 2000;   // closer than this: one burst

// Counts one logic tick at NOW_US on a steady clock, unless it lies beyond
// GAP_TICKS of one burst; runs in the timer's own thread.
void count_tick(long long now_us)
{
   bool back_to_back = now_us - game.last_tick_us < BACK_TO_BACK_US;
   game.last_tick_us = now_us;
   game.tick_burst = back_to_back ? game.tick_burst + 1 : 1;
   if (game.tick_burst <= GAP_TICKS)
      game.ticks++;
}

// The timer handler: counts one logic tick now.
void timer_tick(void)
{
   using namespace std::chrono;
   count_tick(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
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
