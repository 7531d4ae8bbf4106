// Clearing the back page to black before a frame. Allegro's clear_to_color
// stores one 32-bit pixel at a time; black is the pixel value 0 in a 32-bit
// bitmap, so setting every byte of each line to zero with memset writes the
// same bytes, only faster. Each line is reached through the library's line
// access, so a video page is updated as its driver needs. Any other depth,
// a black that is not 0, or a clip narrower than the bitmap takes the
// library call.
#include <cstring>

#include "render/fast_field.h"
#include "render/render.h"
#include "state/game_state.h"

// Clears the back page to black, as clear_to_color(back_page, black) does.
void clear_page(void)
{
   BITMAP *page = game.back_page;
   int black = makecol(0, 0, 0);
   if (!whole_32bit_bitmap(page) || black != 0) {
      clear_to_color(page, black);
      return;
   }
   acquire_bitmap(page);
   bmp_select(page);
   for (int y = 0; y < page->h; y++)
      memset((void *)bmp_write_line(page, y), 0, (size_t)page->w * 4);
   bmp_unwrite_line(page);
   release_bitmap(page);
}
