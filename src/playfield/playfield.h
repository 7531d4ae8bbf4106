// The playfield: the level text and the field it scrolls through.
#ifndef KX52_PLAYFIELD_H
#define KX52_PLAYFIELD_H

constexpr int SCROLL_TICKS = 8;      // ticks between two scroll steps
constexpr int WIN_BLANK_ROWS = 60;   // blank rows fed past this many win

// The bound on the bytes read from the text file in all, far above any real
// text: an endless file, or an endless line, ends there.
constexpr long TEXT_READ_BYTES = 64L << 20;
constexpr long TEXT_BLOCK_BYTES = 16384;   // bytes read from the file in one go

void load_text(void);
void scroll_field(void);
void update_game_end(void);

#endif
