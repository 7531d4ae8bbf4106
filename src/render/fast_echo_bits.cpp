// Echo rows read from their glyph bits instead of their pixels. A row that
// the text drawing wrote holds one colour where its glyph bits are set and
// the mask colour everywhere else (fast_echo_rows.cpp writes both, from the
// same bits), so a source pixel is not the mask colour exactly where its bit
// is set, and then it is the row's ink. Laying the ink over the page columns
// of the set bits is therefore what masked_stretch_blit does with the
// pixels, and it reads 80 bytes instead of up to 2,560.
#include <cstring>

#include "render/fast_field.h"

namespace {

// Lays the ink over the chunk's columns whose lane is set, keeping the
// others; through local copies, so the compiler sees that nothing overlaps.
inline void lay_ink(uint32_t *at, const uint32_t *lanes, uint32_t ink)
{
   uint32_t old[CHUNK];
   memcpy(old, at, sizeof old);
   for (int k = 0; k < CHUNK; k++)
      old[k] = (old[k] & ~lanes[k]) | (ink & lanes[k]);
   memcpy(at, old, sizeof old);
}

}   // namespace

// Each chunk's four source bits from its first source column pick the
// page columns to set from the chunk's pattern.
void stretch_bits(uint32_t *out, const ECHO_ROW &row, const LAYER_MAP &m, int end)
{
   for (int c = 0; c < end / CHUNK; c++) {
      int b = m.chunk_byte[c];
      unsigned pair = (unsigned)row.bits[b] << 8 | row.bits[b + 1];
      unsigned v = pair >> m.chunk_shift[c] & 15u;
      lay_ink(out + c * CHUNK, m.pattern_lanes[m.chunk_pattern[c]][v], row.ink);
   }
}
