// Reading the level text into the line table.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "playfield/playfield.h"
#include "state/game_state.h"
#include "state/platform.h"

// Longest line kept; byte 79 of every line stays 0 as its terminator.
constexpr int LINE_BYTES = FIELD_COLS - 1;

// Where reading stands between two blocks.
struct TEXT_READER {
   int column;        // bytes stored in the current line, 0 to 79
   long bytes_read;   // bytes read from the file in all
};

// Ends the current line: it counts, and the next starts empty.
static void end_line(TEXT_READER &reader)
{
   game.lines_left++;
   reader.column = 0;
}

// Throws away the rest of an over-long line in BYTES, up to and including
// its line feed, however far that lies; returns how many bytes it used. The
// bound on the bytes read in all ends a line that never ends.
static size_t skip_rest_of_line(TEXT_READER &reader, const unsigned char *bytes, size_t count)
{
   const void *feed = memchr(bytes, '\n', count);
   if (!feed)
      return count;
   end_line(reader);
   return (size_t)((const unsigned char *)feed - bytes) + 1;
}

// Stores or skips the bytes of one block, line by line, until the block is
// used up or the table is full.
static void read_block(TEXT_READER &reader, const unsigned char *bytes, size_t count)
{
   size_t at = 0;
   while (at < count && game.lines_left < MAX_LINES) {
      if (reader.column == LINE_BYTES) {
         at += skip_rest_of_line(reader, bytes + at, count - at);
         continue;
      }
      unsigned char c = bytes[at++];
      if (c == '\r')
         continue;
      if (c == '\n')
         end_line(reader);
      else
         game.text_lines[game.lines_left][reader.column++] = c;
   }
}

// Ends the program with status -1 and one line saying why the text could not
// be had.
[[noreturn]] static void fail_text(int error)
{
   fprintf(stderr, "kx52: cannot open text file '%s': %s\n", game.text_path, strerror(error));
   exit(-1);
}

// Opens the text for reading. A folder is refused by name on every system:
// Linux would open it and read nothing, Windows would say the access is
// denied.
static FILE *open_text(void)
{
   std::error_code error;
   if (std::filesystem::is_directory(game.text_path, error))
      fail_text(EISDIR);
   FILE *file = fopen(game.text_path, "r");
   if (!file)
      fail_text(errno);
   return file;
}

// Reads the file at text_path into text_lines and empties the field; a file
// that cannot be opened, or a folder, ends the program with status -1 and one
// line saying why. At most TEXT_READ_BYTES are read, so an endless file such
// as /dev/zero ends too.
void load_text(void)
{
   FILE *file = open_text();

   memset(game.text_lines, 0, sizeof game.text_lines);
   memset(game.field, 0, sizeof game.field);
   game.lines_left = 0;

   TEXT_READER reader = {};
   unsigned char block[TEXT_BLOCK_BYTES];   // on the stack: the game allocates nothing
   while (game.lines_left < MAX_LINES && reader.bytes_read < TEXT_READ_BYTES) {
      size_t want = TEXT_BLOCK_BYTES;
      if ((long)want > TEXT_READ_BYTES - reader.bytes_read)
         want = (size_t)(TEXT_READ_BYTES - reader.bytes_read);
      // Nothing read means the end of the file, a read error or Esc: each
      // ends the text with the lines read so far.
      size_t got = read_text_block(file, block, want);
      if (got == 0)
         break;
      reader.bytes_read += (long)got;
      read_block(reader, block, got);
   }
   // A last line without a line feed counts when it holds anything.
   if (reader.column > 0)
      end_line(reader);

   fclose(file);
}
