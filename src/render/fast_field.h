// The field drawn straight into the bitmaps' rows: the pieces that give the
// same pixels as the library's masked_stretch_blit, clear_to_color and
// textout_ex, each in its own file.
#ifndef KX52_FAST_FIELD_H
#define KX52_FAST_FIELD_H

#include <cstdint>

#include "state/game_state.h"

// The mask colour of a 32-bit bitmap, skipped by masked_stretch_blit.
constexpr uint32_t MASK_PIXEL = 0xFF00FF;

// True for a 32-bit bitmap whose clip is the whole bitmap: one whose lines
// can be written whole, as the library's own calls would write them.
inline bool whole_32bit_bitmap(BITMAP *b)
{
   return bitmap_color_depth(b) == 32 && b->clip && b->cl == 0 && b->ct == 0 && b->cr == b->w
          && b->cb == b->h;
}

// A source rectangle of echo, stretched over the whole page.
struct ECHO_LAYER {
   int x, y, w, h;
};

constexpr int ECHO_LAYER_COUNT = 4;

// Enlargements 2, 4, 3.2 and 8 in the 640 by 480 window, all 4:3, drawn in
// this order.
constexpr ECHO_LAYER ECHO_LAYERS[ECHO_LAYER_COUNT] = {
   {0, 0, 320, 240},
   {120, 0, 160, 120},
   {200, 140, 200, 150},
   {0, 40, 80, 60},
};

// Page columns the layers are worked on in, one run (a chunk) at a time.
constexpr int CHUNK = 8;

// Chunk patterns kept per layer; enlargements by 2, 4 and 8 have one each,
// that by 3.2 two.
constexpr int LAYER_PATTERNS = 8;

// Where one echo layer's pixels land: the echo row each page row shows and,
// for each column of its source rectangle, the page columns it fills.
struct LAYER_MAP {
   int sx, sw;               // source columns of echo: left, width
   int factor;               // 2, 4 or 8 when every source column fills exactly
                             // that many page columns in turn, else 0
   short row[WINDOW_H];      // echo row shown by each page row
   short first[WINDOW_W];    // first page column of each source column
   short count[WINDOW_W];    // page columns each source column fills
   short column[WINDOW_W];   // source column, from sx, each page column shows
   // Each chunk of page columns shows at most 4 source columns in a
   // row; which of them each page column shows is one of a few patterns.
   bool chunked;                                        // false: more than 4, or
                                                        // more patterns than kept
   short chunk_source[WINDOW_W / CHUNK];                // first source column, from sx
   unsigned char chunk_byte[WINDOW_W / CHUNK];          // its byte in an echo row's bits
   unsigned char chunk_shift[WINDOW_W / CHUNK];         // shift that brings its bits,
                                                        // and the next three, to 3..0
   unsigned char chunk_pattern[WINDOW_W / CHUNK];       // the chunk's pattern
   uint32_t pattern_lanes[LAYER_PATTERNS][16][CHUNK];   // for each value of the 4
                                                        // source bits (leftmost in
                                                        // bit 3), all ones in the
                                                        // page columns they set
};

// The four layers' maps as masked_stretch_blit draws them, found once;
// NULL when the library's stretch is not a plain separable enlargement.
const LAYER_MAP *echo_layer_maps(void);

// Composes the layers of page row y in a buffer of WINDOW_W pixels, the
// mask colour wherever no layer reaches; false when no layer reaches the
// row. Rows are asked for from 0 down, as the row above's buffer is reused
// when it shows the same echo rows.
bool compose_layers(BITMAP *echo, const LAYER_MAP *maps, int y);

// Writes the layer pixels of the last composed page row over a page line.
void put_layers(uint32_t *line);

// What is known of one echo row between two frames.
struct ECHO_ROW {
   int span;       // columns [0, span) may hold more than the mask colour;
                   // every column from there on holds the mask colour
   bool as_bits;   // the row holds `ink` where `bits` are set and the mask
                   // colour elsewhere; when false, only its pixels tell
   uint32_t ink;   // the row's one colour, when as_bits
   unsigned char bits[WINDOW_W / CELL_SIZE + 1];   // bit 7 leftmost; the last
                                                   // byte always 0
};

extern ECHO_ROW echo_rows[WINDOW_H];

// Makes every echo row count as written across its whole width, in pixels.
void forget_echo_rows(void);

// Lays a layer's source row, held as bits, over buffer columns [0, end),
// end a multiple of 8: the row's ink where a column's source bit is set.
void stretch_bits(uint32_t *out, const ECHO_ROW &row, const LAYER_MAP &m, int end);

// One field row decoded as textout_ex decodes it.
struct TEXT_ROW {
   int cells;                          // characters; -1: textout_ex draws it
   unsigned short codes[FIELD_COLS];   // the code of each character
};

// Prepares the glyph cache; false when the font cannot be drawn from it.
bool glyph_rows_ready(void);

// Decodes a zero-terminated row.
void decode_text_row(const unsigned char *row, TEXT_ROW &text);

// Sets the pixels of the glyphs' pixel row j to the colour, the others
// left as they are, in a line whose column 0 is the text's left edge.
void put_glyph_line(uint32_t *line, const TEXT_ROW &text, int j, uint32_t colour);

// Writes pixel row j of the glyphs' cells whole, the colour where the glyph
// is set and the mask colour elsewhere, and the glyph bits of each cell into
// bits; returns the end of the last set pixel, 0 when none is set.
int write_glyph_line(uint32_t *line, const TEXT_ROW &text, int j, uint32_t colour,
                     unsigned char *bits);

// Clears echo and draws every row into it in its dim random green, taking
// the random numbers in row order.
void draw_echo_rows(BITMAP *echo, const TEXT_ROW *rows, int offset);

#endif
