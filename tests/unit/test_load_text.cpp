// Reading the level text into the line table.
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include <gtest/gtest.h>

#include "playfield/playfield.h"
#include "state/keys.h"
#include "test_support.h"

namespace {

struct TEXT_CASE {
   const char *name;
   std::string file;
   std::vector<std::string> lines;   // what the line table must hold
};

// Names a case in test listings instead of dumping its bytes.
void PrintTo(const TEXT_CASE &c, std::ostream *out)
{
   *out << c.name;
}

std::string repeat(char c, int n)
{
   return std::string(n, c);
}

// "n\n" for n = 0 .. count-1.
std::string numbered_lines(int count)
{
   std::string text;
   for (int k = 0; k < count; k++)
      text += std::to_string(k) + "\n";
   return text;
}

std::vector<std::string> numbered(int count)
{
   std::vector<std::string> lines;
   for (int k = 0; k < count; k++)
      lines.push_back(std::to_string(k));
   return lines;
}

std::string table_line(int k)
{
   return std::string((const char *)game.text_lines[k], FIELD_COLS);
}

// The line as the table stores it: its bytes, then zeros to 80.
std::string padded(const std::string &line)
{
   return line + std::string(FIELD_COLS - line.size(), '\0');
}

const TEXT_CASE TEXT_CASES[] = {
   {"empty file", "", {}},
   {"no final line feed", "A", {"A"}},
   {"final line feed", "A\n", {"A"}},
   {"CR LF", "A\r\n", {"A"}},
   {"CR LF lines", "one\r\ntwo\r\n", {"one", "two"}},
   {"CR-only line ends make one line", "one\rtwo\r", {"onetwo"}},
   {"CR inside a line is dropped", "a\rb\n", {"ab"}},
   {"only CRs on the last line", "A\n\r\r", {"A"}},
   {"empty lines count", "\n\nB\n", {"", "", "B"}},
   {"one line feed", "\n", {""}},
   {"79 bytes kept whole", repeat('x', 79) + "\nnext\n", {repeat('x', 79), "next"}},
   {"80 bytes cut to 79", repeat('y', 80) + "\nnext", {repeat('y', 79), "next"}},
   {"long line with CR LF", repeat('z', 200) + "\r\nnext\r\n", {repeat('z', 79), "next"}},
   {"long last line without a line feed", repeat('w', 100), {repeat('w', 79)}},
   {"1024 lines", numbered_lines(1024), numbered(1024)},
   {"1025 lines cut to 1024", numbered_lines(1025), numbered(1024)},
   {"every byte kept", std::string("\t\x01\x7f\x80\xff", 5) + "\n", {std::string("\t\x01\x7f\x80\xff", 5)}},
   {"a zero byte inside a line", std::string("ab\0cd\n", 6), {std::string("ab\0cd", 5)}},
   // The rest of an over-long line is skipped up to its line feed, however
   // far: over many blocks, and past a megabyte.
   {"a line of 2 MB gives its first 79 bytes", repeat('x', 79) + repeat('y', 2 << 20) + "\nnext\n",
    {repeat('x', 79), "next"}},
   // A long line whose line feed is the first byte of the next block.
   {"a line feed at a block's start",
    repeat('p', TEXT_BLOCK_BYTES - 80) + "\n" + repeat('x', 2 * TEXT_BLOCK_BYTES - (TEXT_BLOCK_BYTES - 79)) + "\nnext",
    {repeat('p', 79), repeat('x', 79), "next"}},
};

class LoadText : public ::testing::TestWithParam<TEXT_CASE> {};

TEST_P(LoadText, FillsTheLineTable)
{
   reset_game();
   memset(game.field, 'q', sizeof game.field);
   std::string path = write_temp_file(GetParam().file);
   game.text_path = path.c_str();

   load_text();

   const std::vector<std::string> &lines = GetParam().lines;
   ASSERT_EQ(game.lines_left, (int)lines.size());
   for (size_t k = 0; k < lines.size(); k++)
      ASSERT_EQ(table_line(k), padded(lines[k])) << "line " << k;
   for (int k = lines.size(); k < MAX_LINES; k++)
      ASSERT_EQ(table_line(k), padded("")) << "line " << k;
   for (const auto &row : game.field)
      for (unsigned char c : row)
         ASSERT_EQ(c, 0);
   remove(path.c_str());
}

INSTANTIATE_TEST_SUITE_P(Cases, LoadText, ::testing::ValuesIn(TEXT_CASES),
                         [](const auto &info) {
                            std::string name;
                            for (char c : std::string(info.param.name))
                               name += isalnum((unsigned char)c) ? c : '_';
                            return name;
                         });

// /dev/zero never ends: it is one line of zero bytes, cut at 79 bytes and
// skipped until TEXT_READ_BYTES are read.
TEST(LoadText, AnEndlessFileIsReadUpToTheBound)
{
   reset_game();
   game.text_path = "/dev/zero";
   load_text();
   EXPECT_EQ(game.lines_left, 1);
   for (const auto &line : game.text_lines)
      for (unsigned char c : line)
         ASSERT_EQ(c, 0);
}

// A pipe is read as its writer writes, and a writer that then stays silent
// keeps the text only until Esc: the lines that came are kept, the latch is
// left for the main loop to see.
TEST(LoadText, EscEndsTheWaitOnASilentPipe)
{
   int ends[2];
   ASSERT_EQ(pipe(ends), 0);
   ASSERT_EQ(write(ends[1], "A\nB", 3), 3);
   std::string path = "/dev/fd/" + std::to_string(ends[0]);
   reset_game();
   game.text_path = path.c_str();
   std::thread player([] {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      game.keys_latched |= watched_bit(KEY_ESC);
   });
   load_text();
   player.join();
   close(ends[0]);
   close(ends[1]);
   EXPECT_EQ(game.lines_left, 2);
   EXPECT_EQ(table_line(0), padded("A"));
   EXPECT_EQ(table_line(1), padded("B"));
   EXPECT_TRUE(game.keys_latched & watched_bit(KEY_ESC));
}

// The status stays -1 for scripts; one line on stderr says what and why. A
// folder, which Linux opens and reads as nothing, is refused the same way.
TEST(LoadTextDeathTest, UnopenableTextEndsWithStatusMinusOneAndTheReason)
{
   const struct {
      const char *path;
      const char *reason;
   } cases[] = {
      {"/nonexistent/kx52-level.txt", "No such file or directory"},
      {"/", "Is a directory"},
      {"/tmp/", "Is a directory"},
   };
   for (const auto &c : cases) {
      reset_game();
      game.text_path = c.path;
      std::string line = std::string("^kx52: cannot open text file '") + c.path + "': " + c.reason + "\n$";
      EXPECT_EXIT(load_text(), ::testing::ExitedWithCode(255), line) << c.path;
   }
}

}  // namespace
