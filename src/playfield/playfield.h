// The playfield: the level text and the field it scrolls through.
#ifndef KX52_PLAYFIELD_H
#define KX52_PLAYFIELD_H

constexpr int SCROLL_TICKS = 8;      // ticks between two scroll steps
constexpr int WIN_BLANK_ROWS = 60;   // blank rows fed past this many win

void load_text(void);
void scroll_field(void);
void update_game_end(void);

#endif
