// Reading the level text into the line table.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "playfield/playfield.h"
#include "state/game_state.h"

// Longest line kept; byte 79 of every line stays 0 as its terminator.
constexpr int LINE_BYTES = FIELD_COLS - 1;

// Reads and drops the rest of a line that is too long, up to its line feed.
static void skip_rest_of_line(FILE *file)
{
   int c;
   do {
      c = fgetc(file);
   } while (c != EOF && c != '\n');
}

// Reads the file at text_path into text_lines and empties the field; a file
// that cannot be opened ends the program with status -1 and one line saying why.
void load_text(void)
{
   FILE *file = fopen(game.text_path, "r");
   if (!file) {
      fprintf(stderr, "kx52: cannot open text file '%s': %s\n", game.text_path, strerror(errno));
      exit(-1);
   }

   memset(game.text_lines, 0, sizeof game.text_lines);
   memset(game.field, 0, sizeof game.field);
   game.lines_left = 0;

   int column = 0;
   int c;
   // fgetc gives EOF at the end and on a read error alike: either ends it.
   while (game.lines_left < MAX_LINES && (c = fgetc(file)) != EOF) {
      if (c == '\r')
         continue;
      if (c != '\n') {
         game.text_lines[game.lines_left][column++] = (unsigned char)c;
         if (column < LINE_BYTES)
            continue;
         skip_rest_of_line(file);
      }
      game.lines_left++;
      column = 0;
   }
   // A last line without a line feed counts when it holds anything.
   if (column > 0)
      game.lines_left++;

   fclose(file);
}
