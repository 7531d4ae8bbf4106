// The field drawn straight into the bitmaps' rows: the pieces that give the
// same pixels as the library's masked_stretch_blit, clear_to_color and
// textout_ex, each in its own file.
#ifndef KX52_FAST_FIELD_H
#define KX52_FAST_FIELD_H

#include <cstdint>

#include "state/game_state.h"

// The mask colour of a 32-bit bitmap, skipped by masked_stretch_blit.
constexpr uint32_t MASK_PIXEL = 0xFF00FF;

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
};

// The four layers' maps as masked_stretch_blit draws them, found once;
// NULL when the library's stretch is not a plain separable enlargement.
const LAYER_MAP *echo_layer_maps(void);

// The layers of page row y composed in a buffer of WINDOW_W pixels, the
// mask colour wherever no layer reaches; from column *end, a multiple of 8,
// on it holds only the mask colour. Rows are asked for from 0 down, as the
// row above's buffer is reused when it shows the same echo rows.
const uint32_t *compose_layers(BITMAP *echo, const LAYER_MAP *maps, int y, int *end);

// Writes the layer pixels of a composed page row over a page line, up to
// the end compose_layers gave.
void put_layers(uint32_t *line, const uint32_t *layers, int end);

// Columns [0, echo_span[y]) of echo row y may hold something but the mask
// colour; every column from there on holds the mask colour.
extern int echo_span[WINDOW_H];

// Makes every echo row count as written across its whole width.
void forget_echo_spans(void);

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
// is set and the mask colour elsewhere; returns the end of the last set
// pixel, 0 when none is set.
int write_glyph_line(uint32_t *line, const TEXT_ROW &text, int j, uint32_t colour);

// Clears echo and draws every row into it in its dim random green, taking
// the random numbers in row order.
void draw_echo_rows(BITMAP *echo, const TEXT_ROW *rows, int offset);

#endif
