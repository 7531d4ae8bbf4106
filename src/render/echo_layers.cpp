// The four echo layers composed row by row. For each page row, each layer
// copies the non-mask pixels of one echo row, each source column into the
// page columns its map gives, in layer order, so a later layer covers an
// earlier one: the very writes of the library's four masked_stretch_blit
// calls, only grouped by page row. The row is composed in a buffer that
// starts as the mask colour (which no layer ever writes), and the buffer's
// non-mask pixels are then written over the page row. Two more shortcuts
// skip only work whose result is known:
// - a page row whose four layers show the same echo rows as the row above
//   gets the same buffer, so the buffer is reused rather than composed;
// - echo columns from a row's span on hold the mask colour and are skipped.
#include <algorithm>

#include "render/fast_field.h"

namespace {

constexpr int CHUNK = 8;   // page columns written in one go

// The layers of one page row, the mask colour where none.
uint32_t composed[WINDOW_W];
int composed_end;   // columns [0, composed_end) may hold layer pixels, a whole
                    // number of chunks

// The pixel a layer leaves at a page column: the source pixel, or what is
// there already when the source pixel is the mask colour (or the column is
// not the source pixel's). Written without a branch, so the compiler can
// write several columns at once.
inline uint32_t over(uint32_t old, uint32_t p, bool take)
{
   uint32_t keep = take && p != MASK_PIXEL ? 0 : ~0u;
   return (old & keep) | (p & ~keep);
}

// Copies n source pixels, each into FACTOR page columns in turn.
template <int FACTOR> void stretch_whole(const uint32_t *source, int n)
{
   uint32_t *out = composed;
   for (int i = 0; i < n; i++, out += FACTOR) {
      uint32_t p = source[i];
      for (int k = 0; k < FACTOR; k++)
         out[k] = over(out[k], p, true);
   }
}

// Copies the source pixels of a layer into page columns [0, end), each
// page column reading the source column its map gives.
void stretch_mapped(const uint32_t *source, int end, const LAYER_MAP &m)
{
   for (int x = 0; x < end; x++)
      composed[x] = over(composed[x], source[m.column[x]], true);
}

// Composes the layers of page row y into the buffer.
void compose_row(BITMAP *echo, const LAYER_MAP *maps, int y)
{
   std::fill(composed, composed + composed_end, MASK_PIXEL);
   composed_end = 0;
   for (int k = 0; k < ECHO_LAYER_COUNT; k++) {
      const LAYER_MAP &m = maps[k];
      int sy = m.row[y];
      int n = std::min(m.sw, echo_span[sy] - m.sx);
      if (n <= 0)
         continue;
      const uint32_t *source = (const uint32_t *)echo->line[sy] + m.sx;
      int end = m.first[n - 1] + m.count[n - 1];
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
         stretch_mapped(source, end, m);
         break;
      }
      composed_end = std::max(composed_end, (end + CHUNK - 1) / CHUNK * CHUNK);
   }
}

// Writes the buffer's layer pixels over page row y.
void put_composed(BITMAP *page, int y)
{
   uint32_t *line = (uint32_t *)bmp_write_line(page, y);
   for (int x = 0; x < composed_end; x += CHUNK)
      for (int k = 0; k < CHUNK; k++)
         line[x + k] = over(line[x + k], composed[x + k], true);
}

// True when page row y shows the same echo rows as page row y - 1.
bool same_rows_as_above(const LAYER_MAP *maps, int y)
{
   if (y == 0)
      return false;
   for (int k = 0; k < ECHO_LAYER_COUNT; k++)
      if (maps[k].row[y] != maps[k].row[y - 1])
         return false;
   return true;
}

}   // namespace

void draw_layers_fast(BITMAP *echo, BITMAP *page, const LAYER_MAP *maps)
{
   std::fill(composed, composed + WINDOW_W, MASK_PIXEL);
   composed_end = 0;
   bmp_select(page);
   for (int y = 0; y < WINDOW_H; y++) {
      if (!same_rows_as_above(maps, y))
         compose_row(echo, maps, y);
      if (composed_end > 0)
         put_composed(page, y);
   }
   bmp_unwrite_line(page);
}
