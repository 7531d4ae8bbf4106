// The game's main loop with nothing drawn: the same windowed mode, two video
// pages, 60 Hz timer, page flip and vsync, for tools/cpu_share.sh to measure
// the game's CPU against; --scale N shows the pages at N times their size,
// as the game does. Esc ends it. Its window is titled as the game's, so the
// same scripts find it.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "state/game_state.h"
#include "state/platform.h"

static std::atomic<int> bare_ticks(0);

// Counts one tick; runs in the timer's own thread.
static void count_tick(void)
{
   bare_ticks++;
}

// Two video pages of the window, as the game makes them (a window with no
// virtual screen may hold one only, so the mode is set again with room).
static bool open_pages(BITMAP *pages[2])
{
   for (int virtual_h : {0, 2 * WINDOW_H}) {
      if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, WINDOW_W, WINDOW_H, 0, virtual_h) != 0)
         return false;
      pages[0] = create_video_bitmap(WINDOW_W, WINDOW_H);
      pages[1] = create_video_bitmap(WINDOW_W, WINDOW_H);
      if (pages[0] && pages[1])
         return true;
   }
   return false;
}

int main(int argc, char *argv[])
{
   int scale = argc == 3 && strcmp(argv[1], "--scale") == 0 ? atoi(argv[2]) : 1;
   if (allegro_init() != 0)
      return 1;
   install_keyboard();
   install_timer();
   set_color_depth(32);
   set_window_title("kx52");
   BITMAP *pages[2] = {NULL, NULL};
   size_window(scale);
   if (!open_pages(pages)) {
      fprintf(stderr, "kx52_bare_loop: no window with two video pages: %s\n", allegro_error);
      return 1;
   }
   scale_window(scale);
   install_int_ex(count_tick, BPS_TO_TIMER(60));
   int back = 1;
   while (!key[KEY_ESC]) {
      while (bare_ticks > 0)
         bare_ticks--;
      show_video_bitmap(pages[back]);
      back = 1 - back;
      vsync();
   }
   remove_timer();
   allegro_exit();
   return 0;
}
END_OF_MAIN()
