// The four echo layers composed one page row at a time. For a page row,
// each layer copies the non-mask pixels of the echo row its map names, each
// source column into the page columns its map gives, in layer order, so a
// later layer covers an earlier one: the very writes of the library's four
// masked_stretch_blit calls, grouped by page row. The row is composed in a
// buffer that starts as the mask colour, which no layer ever writes, so the
// buffer's non-mask pixels are exactly what the four calls write into that
// page row. Two shortcuts skip only work whose result is known:
// - a page row that shows the same four echo rows as the row above gets
//   the same buffer, which is reused as it stands;
// - echo columns from a row's span on hold the mask colour and are skipped.
// An echo row kept as bits is read from them (fast_echo_bits.cpp) rather than
// from its pixels, which hold the same picture.
#include <algorithm>
#include <cstring>

#include "render/fast_field.h"

namespace {

// The pixel a layer leaves at a page column: the source pixel, or what is
// there already where the source pixel is the mask colour. Without a branch,
// so the compiler can do several columns at once.
inline uint32_t over(uint32_t old, uint32_t p)
{
   uint32_t keep = p == MASK_PIXEL ? ~0u : 0u;
   return (old & keep) | (p & ~keep);
}

// Lays CHUNK pixels over CHUNK columns, each where it is not the mask
// colour; through local copies, so the compiler sees that nothing overlaps.
inline void lay_chunk(uint32_t *at, const uint32_t *pixels)
{
   uint32_t old[CHUNK], p[CHUNK];
   memcpy(old, at, sizeof old);
   memcpy(p, pixels, sizeof p);
   for (int k = 0; k < CHUNK; k++)
      old[k] = over(old[k], p[k]);
   memcpy(at, old, sizeof old);
}

// Copies n source pixels, each into FACTOR page columns in turn.
template <int FACTOR> void stretch_whole(const uint32_t *source, int n)
{
   int end = n * FACTOR, x = 0;
   for (; x + CHUNK <= end; x += CHUNK) {
      uint32_t p[CHUNK];
      for (int k = 0; k < CHUNK; k++)
         p[k] = source[(x + k) / FACTOR];
      lay_chunk(fast.composed + x, p);
   }
   for (; x < end; x++)
      fast.composed[x] = over(fast.composed[x], source[x / FACTOR]);
}

// Fills page columns [0, end), each from the source column its map gives.
void stretch_mapped(const uint32_t *source, int end, const LAYER_MAP &m)
{
   int x = 0;
   for (; x + CHUNK <= end; x += CHUNK) {
      uint32_t p[CHUNK];
      for (int k = 0; k < CHUNK; k++)
         p[k] = source[m.column[x + k]];
      lay_chunk(fast.composed + x, p);
   }
   for (; x < end; x++)
      fast.composed[x] = over(fast.composed[x], source[m.column[x]]);
}

// True when page row y shows the same echo rows as page row y - 1.
bool same_rows_as_above(int y)
{
   if (y == 0)
      return false;
   for (int k = 0; k < ECHO_LAYER_COUNT; k++)
      if (fast.maps[k].row[y] != fast.maps[k].row[y - 1])
         return false;
   return true;
}

}   // namespace

void put_layers(uint32_t *line)
{
   for (int c = 0; c < fast.composed_end / CHUNK; c++)
      lay_chunk(line + c * CHUNK, fast.composed + c * CHUNK);
}

bool compose_layers(BITMAP *echo, int y)
{
   if (y == 0)
      fast.composed_end = WINDOW_W;   // whatever the last frame left in the buffer
   else if (same_rows_as_above(y))
      return fast.composed_end > 0;
   std::fill(fast.composed, fast.composed + fast.composed_end, MASK_PIXEL);
   fast.composed_end = 0;
   for (int k = 0; k < ECHO_LAYER_COUNT; k++) {
      const LAYER_MAP &m = fast.maps[k];
      int sy = m.row[y];
      const ECHO_ROW &row = fast.echo_rows[sy];
      int n = std::min(m.sw, row.span - m.sx);
      if (n <= 0)
         continue;
      int layer_end = m.first[n - 1] + m.count[n - 1];
      int chunks_end = (layer_end + CHUNK - 1) / CHUNK * CHUNK;
      fast.composed_end = std::max(fast.composed_end, chunks_end);
      if (row.as_bits) {
         stretch_bits(fast.composed, row, m, chunks_end);
         continue;
      }
      const uint32_t *source = (const uint32_t *)echo->line[sy] + m.sx;
      switch (m.factor) {
      case 2:
         stretch_whole<2>(source, n);
         break;
      case 4:
         stretch_whole<4>(source, n);
         break;
      case 8:
         stretch_whole<8>(source, n);
         break;
      default:
         stretch_mapped(source, layer_end, m);
         break;
      }
   }
   return fast.composed_end > 0;
}
