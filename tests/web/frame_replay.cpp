// The frame replay of the browser tests: a fixed level played through a
// fixed sequence of ticks and keys, each frame drawn by the game's own
// loop steps into the back page, and a digest of every page printed. The
// desktop build and the browser build run the same program and must print
// the same lines. The C libraries' rand() differ, so the program brings
// its own, the same in both; and the pages hold 0x00RRGGBB pixels, as on
// a desktop's 24-bit X visual, in both.
//
// In the browser the pages are the graphics driver's two video pages, and
// each is shown on the canvas; on the desktop, headless, they are memory
// bitmaps. The last line is a digest of the last page shown, which the
// browser test also takes of the canvas.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "state/keys.h"
#include "render/render.h"
#include "shell/loop.h"
#include "state/game_state.h"

constexpr int REPLAY_FRAMES = 360;
constexpr int LEVEL_LINES = 120;

// The random sequence of both builds: a 31-bit linear congruential draw.
// Each definition repeats its C library's declaration, which glibc marks
// as throwing nothing (__THROW) and Emscripten's does not.
#ifndef __THROW
#define __THROW
#endif
static uint32_t rand_state = 1;
extern "C" int rand(void) __THROW
{
   rand_state = rand_state * 1103515245u + 12345u;
   return (int)((rand_state >> 1) & 0x7fffffff);
}
extern "C" void srand(unsigned seed) __THROW
{
   rand_state = seed;
}

// Fills the line table as the loader would: lines of varied length and
// bytes, printable and not.
static void load_level(void)
{
   for (int line = 0; line < LEVEL_LINES; line++) {
      int length = (line * 37) % FIELD_COLS;
      if (length > FIELD_COLS - 1)
         length = FIELD_COLS - 1;
      for (int column = 0; column < length; column++) {
         unsigned v = (unsigned)(line * 131 + column * 29 + line * column) % 97;
         game.text_lines[line][column] = v < 25 ? ' ' : v < 30 ? '\t' : 33 + (v * 7) % 94;
      }
   }
   game.lines_left = LEVEL_LINES;
}

// The keys of one frame: sweeps both ways with bursts of fire, and now and
// then a tap of Space shorter than a frame.
static void press_keys_for(int frame)
{
   int phase = frame / 45 % 4;
   key[KEY_LEFT] = phase == 0 || phase == 3;
   key[KEY_RIGHT] = phase == 1;
   key[KEY_SPACE] = phase != 3 && frame % 7 != 0;
   if (phase == 3 && frame % 11 == 0) {
      latch_key_event(KEY_SPACE);
      latch_key_event(KEY_SPACE | 0x80);
   }
}

// The ticks run before one frame: mostly one, some frames none or a
// catch-up of several.
static int ticks_for(int frame)
{
   static const int pattern[] = {1, 1, 2, 1, 0, 1, 3, 1, 1, 0, 1, 2};
   return pattern[frame % (sizeof pattern / sizeof pattern[0])];
}

// FNV-1a, 64 bits, of the visible pixels of a page, row by row.
static uint64_t digest_page(BITMAP *page)
{
   uint64_t h = 14695981039346656037ull;
   for (int y = 0; y < WINDOW_H; y++) {
      const unsigned char *row = page->line[y];
      for (int k = 0; k < WINDOW_W * 4; k++) {
         h ^= row[k];
         h *= 1099511628211ull;
      }
   }
   return h;
}

// The browser's system driver, or none: the desktop side draws headless,
// as the desktop's drawing tests do.
#ifdef __EMSCRIPTEN__
constexpr int REPLAY_SYSTEM = SYSTEM_AUTODETECT;
#else
constexpr int REPLAY_SYSTEM = SYSTEM_NONE;
#endif

// The two pages: the driver's video pages where a screen can be had,
// memory bitmaps otherwise.
static bool open_pages(void)
{
   if (install_allegro(REPLAY_SYSTEM, &errno, atexit) != 0)
      return false;
   set_color_depth(32);
   if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, WINDOW_W, WINDOW_H, 0, 2 * WINDOW_H) == 0) {
      game.page_a = create_video_bitmap(WINDOW_W, WINDOW_H);
      game.page_b = create_video_bitmap(WINDOW_W, WINDOW_H);
   } else {
      game.page_a = create_bitmap(WINDOW_W, WINDOW_H);
      game.page_b = create_bitmap(WINDOW_W, WINDOW_H);
   }
   _rgb_r_shift_32 = 16;
   _rgb_g_shift_32 = 8;
   _rgb_b_shift_32 = 0;
   _rgb_a_shift_32 = 24;
   game.echo = create_bitmap(WINDOW_W, WINDOW_H);
   return game.page_a && game.page_b && game.echo;
}

int main(void)
{
   if (!open_pages()) {
      fprintf(stderr, "frame_replay: no pages\n");
      return 1;
   }
   clear_to_color(game.echo, makecol(255, 0, 255));
   game.back_page = game.page_b;
   game.player_x = WINDOW_W / 2;
   game.player_y = WINDOW_H - 20;
   load_level();
   srand(52);
   BITMAP *shown = NULL;
   for (int frame = 0; frame < REPLAY_FRAMES; frame++) {
      press_keys_for(frame);
      clear_page();
      game.ticks = ticks_for(frame);
      run_pending_ticks();
      draw_frame();
      printf("frame %d %016llx\n", frame, (unsigned long long)digest_page(game.back_page));
      if (is_video_bitmap(game.back_page))
         show_video_bitmap(game.back_page);
      shown = game.back_page;
      game.back_page = game.back_page == game.page_a ? game.page_b : game.page_a;
   }
   printf("shown %016llx\n", (unsigned long long)digest_page(shown));
   return 0;
}
END_OF_MAIN()
