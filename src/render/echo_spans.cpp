// How far each echo row holds more than the mask colour. Only the text rows
// write echo between two clears, and they note how far each pixel row
// reaches; beyond that the row still holds the mask colour of the last
// clear. Clearing just the noted spans therefore leaves echo exactly as a
// clear_to_color of the whole bitmap would: all mask colour.
#include <algorithm>

#include "render/fast_field.h"

int echo_span[WINDOW_H];

void forget_echo_spans(void)
{
   std::fill(echo_span, echo_span + WINDOW_H, WINDOW_W);
}

void clear_echo_spans(BITMAP *echo)
{
   for (int y = 0; y < WINDOW_H; y++) {
      uint32_t *line = (uint32_t *)echo->line[y];
      std::fill(line, line + echo_span[y], MASK_PIXEL);
      echo_span[y] = 0;
   }
}
