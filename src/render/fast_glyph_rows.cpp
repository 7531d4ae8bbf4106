// Text rows drawn eight pixels at a time from glyph bits that textout_ex
// itself drew. At start each character code up to GLYPH_CODES is drawn
// once with textout_ex into a scratch bitmap and read back as eight rows of
// eight bits; it is kept only if all its set pixels lie in its own 8 by 8
// cell and the library advances 8 pixels past it. A row's bytes are decoded
// as textout_ex decodes them (a byte below 128 is its own code, any other
// goes through the library's ugetxc), so each character lands in the cell
// the library gives it, and its set pixels get the colour and the others
// stay as they were: what textout_ex with background -1 writes. A row
// holding a code outside the cache is drawn by textout_ex itself, which
// draws the font's "^" for any code the font lacks. Such codes include
// negative ones: the reader shifts six bits per continuation byte into an
// int, so a 0xFE or 0xFF lead with six or seven of them overflows it.
#include <cstring>

#include "render/fast_field.h"

namespace {

constexpr uint32_t INK = 0xFFFFFF;

// Fills bit_masks, leftmost pixel in bit 7.
void make_bit_masks(void)
{
   for (int bits = 0; bits < 256; bits++)
      for (int k = 0; k < CELL_SIZE; k++)
         fast.bit_masks[bits][k] = bits >> (CELL_SIZE - 1 - k) & 1 ? ~0u : 0u;
}

// Draws code c alone and reads its cell back; false when it does not fit it.
bool read_glyph(BITMAP *scratch, int c)
{
   char text[16] = {0};
   usetc(text, c);
   clear_to_color(scratch, 0);
   textout_ex(scratch, font, text, CELL_SIZE, CELL_SIZE, (int)INK, -1);
   if (text_length(font, text) != CELL_SIZE)
      return false;
   for (int y = 0; y < scratch->h; y++)
      for (int x = 0; x < scratch->w; x++) {
         uint32_t p = ((const uint32_t *)scratch->line[y])[x];
         bool in_cell = x >= CELL_SIZE && x < 2 * CELL_SIZE && y >= CELL_SIZE && y < 2 * CELL_SIZE;
         if (p != 0 && (p != INK || !in_cell))
            return false;
         if (p == INK)
            fast.glyph_bits[c][y - CELL_SIZE] |= (unsigned char)(0x80 >> (x - CELL_SIZE));
      }
   return true;
}

// Writes the colour where bits are set and keeps the other pixels; without
// a branch and from a copy of the masks, so the eight go in one or two steps.
inline void put_bits(uint32_t *out, unsigned bits, uint32_t colour)
{
   uint32_t set[CELL_SIZE], pixels[CELL_SIZE];
   memcpy(set, fast.bit_masks[bits], sizeof set);
   memcpy(pixels, out, sizeof pixels);
   for (int k = 0; k < CELL_SIZE; k++)
      pixels[k] = (pixels[k] & ~set[k]) | (colour & set[k]);
   memcpy(out, pixels, sizeof pixels);
}

// Writes all eight pixels: the colour where bits are set, the mask colour
// elsewhere.
inline void write_bits(uint32_t *out, unsigned bits, uint32_t colour)
{
   uint32_t set[CELL_SIZE];
   memcpy(set, fast.bit_masks[bits], sizeof set);
   for (int k = 0; k < CELL_SIZE; k++)
      out[k] = (colour & set[k]) | (MASK_PIXEL & ~set[k]);
}

}   // namespace

// Reads every code's glyph, as usetc encodes it: the text is decoded as
// UTF-8 (fast_field_fits asks before the tables are made).
bool read_glyphs(void)
{
   make_bit_masks();
   BITMAP *scratch = create_bitmap_ex(32, 3 * CELL_SIZE, 3 * CELL_SIZE);
   if (!scratch)
      return false;
   for (int c = 1; c < GLYPH_CODES; c++)
      fast.glyph_known[c] = read_glyph(scratch, c);
   destroy_bitmap(scratch);
   return true;
}

void decode_text_row(const unsigned char *row, TEXT_ROW &text)
{
   const char *p = (const char *)row;
   text.cells = 0;
   for (;;) {
      int c = (unsigned char)*p;
      if (c < 0x80)
         p++;
      else
         c = ugetxc(&p);
      if (c == 0)
         return;
      // One unsigned comparison keeps negative codes out of the tables too.
      if ((unsigned)c >= (unsigned)GLYPH_CODES || !fast.glyph_known[c]
          || text.cells == FIELD_COLS) {
         text.cells = -1;
         return;
      }
      text.codes[text.cells++] = (unsigned short)c;
   }
}

void put_glyph_line(uint32_t *line, const TEXT_ROW &text, int j, uint32_t colour)
{
   for (int k = 0; k < text.cells; k++) {
      put_bits(line + k * CELL_SIZE, fast.glyph_bits[text.codes[k]][j], colour);
   }
}

int write_glyph_line(uint32_t *line, const TEXT_ROW &text, int j, uint32_t colour,
                     unsigned char *cell_bits)
{
   int end = 0;
   for (int k = 0; k < text.cells; k++) {
      unsigned bits = fast.glyph_bits[text.codes[k]][j];
      cell_bits[k] = (unsigned char)bits;
      write_bits(line + k * CELL_SIZE, bits, colour);
      if (bits)
         end = (k + 1) * CELL_SIZE;
   }
   return end;
}
