// The scroll step that moves the text down the field, and the game's end.
#include <cstring>

#include "playfield/playfield.h"
#include "sound/effects.h"
#include "state/game_state.h"

// Only visible ASCII loses the game: not spaces, control bytes or 127 up.
static bool is_printable(unsigned char c)
{
   return c >= 33 && c <= 126;
}

// Loses the game, or counts one more loss, when a printable byte is about
// to leave the bottom row.
static void test_bottom_row(void)
{
   for (unsigned char c : game.field[FIELD_ROWS - 1]) {
      if (!is_printable(c))
         continue;
      if (game.game_over == 0)
         play_game_over_sound();
      game.game_over++;
      return;
   }
}

// Moves every row down one, dropping the bottom row.
static void shift_rows(void)
{
   memmove(game.field[1], game.field[0], (FIELD_ROWS - 1) * FIELD_COLS);
}

// Brings the next text line, last line first, or a blank row in at the top.
static void feed_row(void)
{
   if (game.lines_left > 0) {
      game.lines_left--;
      memcpy(game.field[0], game.text_lines[game.lines_left], FIELD_COLS);
   } else {
      memset(game.field[0], 0, FIELD_COLS);
      game.blank_rows++;
   }
}

// One scroll step: test the bottom row, shift, feed.
void scroll_field(void)
{
   test_bottom_row();
   shift_rows();
   feed_row();
}

// Starts the win sound once, when the whole text has passed; a lost game
// still hears it, the message stays the loss.
void update_game_end(void)
{
   if (game.blank_rows <= WIN_BLANK_ROWS)
      return;
   if (!game.win_sound_played)
      play_win_sound();
   game.win_sound_played = 1;
}
