// The command line's reading: what it keeps of each argument, and which
// command lines it refuses. The messages themselves are checked on the
// real binary (tests/e2e/command_line.sh).
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shell/command_line.h"
#include "test_support.h"

namespace {

// One command line with its expected outcome. goes_on decides which fields are compared: status
// alone when the game does not start, window_scale and text_path when it does. Rows fill the other
// fields with 0 or nullptr, which nothing reads.
struct COMMAND_LINE_CASE {
   const char *name;
   std::vector<std::string> arguments;   // after the program's name
   bool goes_on;                         // the game starts
   int status;                           // when it does not
   int window_scale;                     // when it does
   const char *text_path;                // when it does
};

class CommandLine : public testing::TestWithParam<COMMAND_LINE_CASE> {};

TEST_P(CommandLine, KeepsTheScaleAndTheTextOrRefuses)
{
   const COMMAND_LINE_CASE &c = GetParam();
   // The settings live in the global game, so a scale or path kept by an earlier case would
   // otherwise carry over into this one.
   reset_game();
   std::vector<std::string> words = c.arguments;
   words.insert(words.begin(), "kx52");
   std::vector<char *> argv;
   // argv points into the strings held by words, so words must not grow or change after this loop.
   for (std::string &word : words)
      argv.push_back(word.data());
   // Ends the array with a null pointer as main's argv does; the count passed below leaves it out.
   argv.push_back(nullptr);
   // No row expects -7, so a status of 0 below shows that read_command_line wrote it.
   int status = -7;

   testing::internal::CaptureStdout();
   testing::internal::CaptureStderr();
   bool goes_on = read_command_line((int)words.size(), argv.data(), &status);
   std::string out = testing::internal::GetCapturedStdout();
   std::string err = testing::internal::GetCapturedStderr();

   ASSERT_EQ(goes_on, c.goes_on) << out << err;
   if (!goes_on) {
      EXPECT_EQ(status, c.status);
      // Status 2 needs a message on stderr and any other status needs silence there: --bogus must
      // explain itself, while --help with status 0 must leave stderr empty.
      EXPECT_EQ(err.empty(), c.status != 2) << "a refusal says why on stderr: " << err;
      return;
   }
   EXPECT_EQ(status, 0);
   EXPECT_EQ(game.window_scale, c.window_scale);
   EXPECT_STREQ(game.text_path, c.text_path);
   EXPECT_EQ(out + err, "") << "a game that starts says nothing";
}

// Scales 1 to 8 are within range, with 0 and 9 as the refused neighbours; auto is kept as 0,
// though a typed 0 is refused.
const COMMAND_LINE_CASE CASES[] = {
   {"nothing", {}, true, 0, 1, "kx52.cpp"},
   {"a_text", {"level.txt"}, true, 0, 1, "level.txt"},
   {"scale_then_text", {"--scale", "3", "level.txt"}, true, 0, 3, "level.txt"},
   {"text_then_scale", {"level.txt", "--scale", "8"}, true, 0, 8, "level.txt"},
   {"scale_with_equals", {"--scale=2"}, true, 0, 2, "kx52.cpp"},
   {"scale_auto", {"--scale", "auto"}, true, 0, 0, "kx52.cpp"},
   {"last_scale_counts", {"--scale", "2", "--scale", "1"}, true, 0, 1, "kx52.cpp"},
   {"dash_path", {"./--bogus"}, true, 0, 1, "./--bogus"},
   {"after_double_dash", {"--", "--scale"}, true, 0, 1, "--scale"},
   {"lone_dash_is_a_file", {"-"}, true, 0, 1, "-"},
   {"help", {"--help"}, false, 0, 0, nullptr},
   {"version_after_a_scale", {"--scale", "2", "--version"}, false, 0, 0, nullptr},
   {"unknown_option", {"--bogus"}, false, 2, 0, nullptr},
   {"unknown_short_option", {"-s", "2"}, false, 2, 0, nullptr},
   {"second_text", {"a.txt", "b.txt"}, false, 2, 0, nullptr},
   {"second_text_after_double_dash", {"a.txt", "--", "b.txt"}, false, 2, 0, nullptr},
   {"scale_zero", {"--scale", "0"}, false, 2, 0, nullptr},
   {"scale_nine", {"--scale", "9"}, false, 2, 0, nullptr},
   {"scale_two_digits", {"--scale", "10"}, false, 2, 0, nullptr},
   {"scale_not_a_number", {"--scale", "big"}, false, 2, 0, nullptr},
   {"scale_empty", {"--scale="}, false, 2, 0, nullptr},
   {"scale_missing", {"--scale"}, false, 2, 0, nullptr},
   {"scale_glued", {"--scale2"}, false, 2, 0, nullptr},
};

INSTANTIATE_TEST_SUITE_P(Cases, CommandLine, testing::ValuesIn(CASES),
                         [](const testing::TestParamInfo<COMMAND_LINE_CASE> &info) {
                            // GoogleTest accepts only letters, digits and underscores here, and
                            // each name must be unique.
                            return std::string(info.param.name);
                         });

}   // namespace
