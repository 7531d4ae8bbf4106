// The fast drawing: the field drawn straight into the bitmaps' rows, the
// very bytes of the library's masked_stretch_blit, clear_to_color and
// textout_ex, one piece a render/fast_*.cpp file, and the record of all it
// keeps between frames.
//
// Its one fallback rule: it draws only what it draws to the byte as the
// library would, and the library draws the rest, at two grains. A frame
// whose bitmaps, colours, text encoding or tables it is not written for
// (fast_field_fits) is drawn by the library's calls (field.cpp); a text row
// holding a character its glyph cache lacks is drawn by textout_ex, on the
// page and in echo.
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
// for each column of its source rectangle, the page columns it fills. Each
// chunk of page columns shows at most 4 source columns in a row, and which
// of them each page column shows is one of a few patterns; a layer that
// does not is not drawn fast.
struct LAYER_MAP {
   int sx, sw;                                      // source columns of echo: left, width
   int factor;                                      // 2, 4 or 8 when every source column
                                                    // fills exactly that many page
                                                    // columns in turn, else 0
   short row[WINDOW_H];                             // echo row shown by each page row
   short first[WINDOW_W];                           // first page column of each source column
   short count[WINDOW_W];                           // page columns each source column fills
   short column[WINDOW_W];                          // source column, from sx, of each page column
   unsigned char chunk_byte[WINDOW_W / CHUNK];      // a chunk's first source column: its
                                                    // byte in an echo row's bits
   unsigned char chunk_shift[WINDOW_W / CHUNK];     // shift that brings its bits,
                                                    // and the next three, to 3..0
   unsigned char chunk_pattern[WINDOW_W / CHUNK];   // the chunk's pattern
   uint32_t pattern_lanes[LAYER_PATTERNS][16][CHUNK];   // for each value of the 4
                                                        // source bits (leftmost in
                                                        // bit 3), all ones in the
                                                        // page columns they set
};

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

// One field row decoded as textout_ex decodes it.
struct TEXT_ROW {
   int cells;                          // characters; -1: textout_ex draws it
   unsigned short codes[FIELD_COLS];   // the code of each character
};

constexpr int GLYPH_CODES = 2048;   // every code of one or two UTF-8 bytes

// Everything the fast drawing keeps between frames, in one instance, `fast`:
// the tables it makes once, at the first frame it may draw, and what it
// knows of echo. Only the fast drawing writes it; a caller that writes echo
// itself calls forget_echo.
struct FAST_FIELD {
   // Tables, made once by make_fast_tables.
   int tables;                                         // 0 not yet made, 1 made, -1 unusable
   LAYER_MAP maps[ECHO_LAYER_COUNT];                   // each layer as masked_stretch_blit
                                                       // draws it; find_layer_maps
   unsigned char glyph_bits[GLYPH_CODES][CELL_SIZE];   // each code's pixel rows as textout_ex
                                                       // draws them, bit 7 leftmost; read_glyphs
   bool glyph_known[GLYPH_CODES];                      // the code is drawn from glyph_bits;
                                                       // read_glyphs
   uint32_t bit_masks[256][CELL_SIZE];                 // for each eight bits, all ones in the
                                                       // pixels they set; read_glyphs

   // Echo, as this frame leaves it for the next.
   const BITMAP *described_echo;   // the echo bitmap echo_rows tells of, or NULL;
                                   // draw_field_fast, forget_echo
   ECHO_ROW echo_rows[WINDOW_H];   // each pixel row of it; draw_echo_rows

   // Working rows of one frame.
   TEXT_ROW text_rows[FIELD_ROWS];   // this frame's field rows, decoded; draw_field_fast
   uint32_t composed[WINDOW_W];      // one page row's layers, the mask colour where
                                     // none reaches; compose_layers
   int composed_end;                 // composed holds the mask colour from here on;
                                     // compose_layers
};

extern FAST_FIELD fast;

// Whether the fast drawing draws this frame: page and echo are the 640 by
// 480, 32-bit, wholly clipped bitmaps it is written for, the mask colour and
// the UTF-8 text its tables were made for, and the tables usable.
bool fast_field_fits(BITMAP *page, BITMAP *echo);

// The first half of a frame, drawn fast: as the library's calls of
// field.cpp draw it.
void draw_field_fast(void);

// Finds the four layers' maps; false when the library's stretch is not a
// plain separable enlargement drawn in chunks.
bool find_layer_maps(void);

// Composes the layers of page row y in `composed`, the mask colour wherever
// no layer reaches; false when no layer reaches the row. Rows are asked for
// from 0 down, as the row above's buffer is reused when it shows the same
// echo rows.
bool compose_layers(BITMAP *echo, int y);

// Writes the layer pixels of the last composed page row over a page line.
void put_layers(uint32_t *line);

// Makes every echo row count as written across its whole width, in pixels.
void forget_echo_rows(void);

// Lays a layer's source row, held as bits, over buffer columns [0, end),
// end a multiple of 8: the row's ink where a column's source bit is set.
void stretch_bits(uint32_t *out, const ECHO_ROW &row, const LAYER_MAP &m, int end);

// Reads the glyph cache from the font; false when nothing can be drawn from
// it. Called with the text decoded as UTF-8.
bool read_glyphs(void);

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
