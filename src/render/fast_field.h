// The field drawn straight into the bitmaps' rows: the pieces that give the
// same pixels as the library's masked_stretch_blit, clear_to_color and
// textout_ex, each in its own file.
#ifndef KX52_FAST_FIELD_H
#define KX52_FAST_FIELD_H

#include <cstdint>

#include "state/game_state.h"

// The mask colour of a 32-bit bitmap, skipped by masked_stretch_blit.
constexpr uint32_t MASK_PIXEL = 0xFF00FF;

// Where one echo layer's pixels land: the echo row each page row shows and,
// for each column of its source rectangle, the page columns it fills.
struct LAYER_MAP {
   int sx, sw;               // source columns of echo: left, width
   int factor;               // the whole enlargement when every column fills
                             // exactly that many page columns in turn, else 0
   short row[WINDOW_H];      // echo row shown by each page row
   short first[WINDOW_W];    // first page column of each source column
   short count[WINDOW_W];    // page columns each source column fills
   short column[WINDOW_W];   // source column, from sx, that each page column shows
};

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

// The four layers' maps as masked_stretch_blit draws them, found once;
// NULL when the library's stretch is not a plain separable enlargement.
const LAYER_MAP *echo_layer_maps(void);

// Columns [0, echo_span[y]) of echo row y may hold something but the mask
// colour; every column from there on holds the mask colour.
extern int echo_span[WINDOW_H];

// Makes every echo row count as written across its whole width.
void forget_echo_spans(void);

// Fills every echo span with the mask colour and empties the spans.
void clear_echo_spans(BITMAP *echo);

// Draws the four layers of echo over the page.
void draw_layers_fast(BITMAP *echo, BITMAP *page, const LAYER_MAP *maps);

// Prepares the glyph cache; false when the font cannot be drawn from it.
bool glyph_rows_ready(void);

// Draws row r of the field at y on the page and into echo, taking the dim
// green from rand() in between, as two textout_ex calls would.
void draw_text_row_fast(BITMAP *page, BITMAP *echo, const unsigned char *row, int y,
                        uint32_t bright);

#endif
