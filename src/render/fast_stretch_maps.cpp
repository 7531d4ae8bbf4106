// The echo layers' maps, read back from masked_stretch_blit itself: every
// pixel of a marker bitmap holds its own coordinates, the library stretches
// it exactly as it stretches echo, and each page pixel then names the source
// pixel the library copies there. The maps are used only if every page pixel
// of a layer shows source column first-of-its-column and source row
// first-of-its-row (a separable enlargement, columns in order), so drawing
// with them copies each echo pixel to the very page pixels the library
// would, and skips the same mask pixels; and only if each chunk of page
// columns shows at most four source columns in one of a few patterns, as
// every enlargement of the four layers does, so a row of bits is laid four
// source columns at a time.
#include <cstring>

#include "render/fast_field.h"

namespace {

// A marker pixel: never the mask colour, since its top byte is 1.
uint32_t marker(int x, int y)
{
   return 0x1000000u | (uint32_t)y << 12 | (uint32_t)x;
}

// Reads one layer's map back from a stretched marker; false if it is not a
// separable enlargement in order.
bool read_map(BITMAP *stretched, const ECHO_LAYER &layer, LAYER_MAP &m)
{
   m.sx = layer.x;
   m.sw = layer.w;
   int column[WINDOW_W];
   const uint32_t *top = (const uint32_t *)stretched->line[0];
   for (int x = 0; x < WINDOW_W; x++)
      column[x] = (int)(top[x] & 0xFFF);
   for (int y = 0; y < WINDOW_H; y++) {
      const uint32_t *line = (const uint32_t *)stretched->line[y];
      int row = (int)(line[0] >> 12 & 0xFFF);
      if (row < layer.y || row >= layer.y + layer.h)
         return false;
      m.row[y] = (short)row;
      for (int x = 0; x < WINDOW_W; x++)
         if (line[x] != marker(column[x], row))
            return false;
   }
   for (int i = 0; i < WINDOW_W; i++)
      m.count[i] = 0;
   for (int x = 0; x < WINDOW_W; x++) {
      int i = column[x] - layer.x;
      if (i < 0 || i >= layer.w || (x > 0 && column[x] < column[x - 1]))
         return false;
      if (m.count[i] == 0)
         m.first[i] = (short)x;
      m.column[x] = (short)i;
      m.count[i]++;
   }
   m.factor = m.count[0];
   for (int i = 0; i < layer.w; i++) {
      if (m.count[i] == 0)
         return false;   // a shrink, which this drawing does not handle
      if (m.first[i] != i * m.factor || m.count[i] != m.factor)
         m.factor = 0;
   }
   if (m.factor != 2 && m.factor != 4 && m.factor != 8)
      m.factor = 0;
   return true;
}

// Finds each chunk's first source column and pattern; false when a chunk
// shows more than 4 source columns or there are too many patterns.
bool find_chunks(LAYER_MAP &m)
{
   int patterns = 0;
   unsigned char seen[LAYER_PATTERNS][CHUNK];
   for (int c = 0; c < WINDOW_W / CHUNK; c++) {
      unsigned char shape[CHUNK];
      int first = m.column[c * CHUNK];
      for (int k = 0; k < CHUNK; k++) {
         int rel = m.column[c * CHUNK + k] - first;
         if (rel > 3)
            return false;
         shape[k] = (unsigned char)rel;
      }
      int p = 0;
      while (p < patterns && memcmp(seen[p], shape, CHUNK) != 0)
         p++;
      if (p == patterns) {
         if (patterns == LAYER_PATTERNS)
            return false;
         memcpy(seen[patterns++], shape, CHUNK);
         for (int v = 0; v < 16; v++)
            for (int k = 0; k < CHUNK; k++)
               m.pattern_lanes[p][v][k] = v >> (3 - shape[k]) & 1 ? ~0u : 0u;
      }
      m.chunk_byte[c] = (unsigned char)((m.sx + first) >> 3);
      m.chunk_shift[c] = (unsigned char)(12 - ((m.sx + first) & 7));
      m.chunk_pattern[c] = (unsigned char)p;
   }
   return true;
}

}   // namespace

// Stretches a marker bitmap once per layer and reads the maps back.
bool find_layer_maps(void)
{
   BITMAP *source = create_bitmap_ex(32, WINDOW_W, WINDOW_H);
   BITMAP *stretched = create_bitmap_ex(32, WINDOW_W, WINDOW_H);
   bool ok = source && stretched;
   for (int y = 0; ok && y < WINDOW_H; y++)
      for (int x = 0; x < WINDOW_W; x++)
         ((uint32_t *)source->line[y])[x] = marker(x, y);
   for (int k = 0; ok && k < ECHO_LAYER_COUNT; k++) {
      clear_to_color(stretched, (int)MASK_PIXEL);
      const ECHO_LAYER &l = ECHO_LAYERS[k];
      masked_stretch_blit(source, stretched, l.x, l.y, l.w, l.h, 0, 0, WINDOW_W, WINDOW_H);
      ok = read_map(stretched, l, fast.maps[k]) && find_chunks(fast.maps[k]);
   }
   if (source)
      destroy_bitmap(source);
   if (stretched)
      destroy_bitmap(stretched);
   return ok;
}
