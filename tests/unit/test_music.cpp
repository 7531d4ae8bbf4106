// The background music: the generated module passes the structure check,
// DUMB loads it and plays it without end, and broken modules are refused.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <aldumb.h>
#include <gtest/gtest.h>

#include "sound/module_check.h"
#include "test_support.h"

static const std::string MUSIC_PATH = std::string(KX52_SOURCE_DIR) + "/assets/tapeswirl.mod";
static constexpr int RATE = 22050;        // the game's playback rate, mono
static constexpr long CHUNK = 4096;       // the game's stream buffer
static constexpr long SECOND = 65536;     // DUMB's time unit per second

// Offsets in the module header.
static constexpr int SONG_LENGTH_AT = 950;
static constexpr int RESTART_AT = 951;
static constexpr int ORDERS_AT = 952;
static constexpr int SIGNATURE_AT = 1080;
static constexpr int HEADER_SIZE = 1084;

// The committed module's bytes, empty when it cannot be read.
static std::string read_music()
{
   std::ifstream in(MUSIC_PATH, std::ios::binary);
   return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The module with `bytes` written over it at `offset`.
static std::string patched(std::string module, int offset, const std::string &bytes)
{
   return module.replace(offset, bytes.size(), bytes);
}

// Runs the check on bytes written to a temporary file.
static int check_bytes(const std::string &bytes)
{
   std::string path = write_temp_file(bytes);
   int result = check_module_file(path.c_str());
   std::remove(path.c_str());
   return result;
}

TEST(music_module, generated_module_passes_the_check)
{
   ASSERT_GT(read_music().size(), size_t(HEADER_SIZE)) << MUSIC_PATH;
   EXPECT_NE(check_module_file(MUSIC_PATH.c_str()), 0);
}

TEST(music_module, missing_file_or_no_path_fails_the_check)
{
   EXPECT_EQ(check_module_file((MUSIC_PATH + ".missing").c_str()), 0);
   EXPECT_EQ(check_module_file(nullptr), 0);
}

// One broken module, made from the good one.
struct BROKEN_MODULE {
   const char *name;
   std::string (*make)(const std::string &good);
};

// Names the case in test output instead of dumping its bytes.
static void PrintTo(const BROKEN_MODULE &module, std::ostream *out)
{
   *out << module.name;
}

class broken_modules : public ::testing::TestWithParam<BROKEN_MODULE> {};

TEST_P(broken_modules, fail_the_check)
{
   std::string good = read_music();
   ASSERT_GT(good.size(), size_t(HEADER_SIZE + 2048));
   EXPECT_EQ(check_bytes(GetParam().make(good)), 0);
}

INSTANTIATE_TEST_SUITE_P(
   music_module, broken_modules,
   ::testing::Values(
      BROKEN_MODULE{"empty", [](const std::string &) { return std::string(); }},
      BROKEN_MODULE{"truncated_in_header", [](const std::string &m) { return m.substr(0, 600); }},
      BROKEN_MODULE{"truncated_in_signature", [](const std::string &m) { return m.substr(0, HEADER_SIZE - 1); }},
      BROKEN_MODULE{"truncated_in_patterns", [](const std::string &m) { return m.substr(0, HEADER_SIZE + 1000); }},
      BROKEN_MODULE{"truncated_in_samples", [](const std::string &m) { return m.substr(0, m.size() - 1); }},
      // DUMB 0.9.3 crashes on this tag.
      BROKEN_MODULE{"flt8_signature", [](const std::string &m) { return patched(m, SIGNATURE_AT, "FLT8"); }},
      // More channels than the file has pattern data for.
      BROKEN_MODULE{"six_channel_signature", [](const std::string &m) { return patched(m, SIGNATURE_AT, "6CHN"); }},
      // Without a tag DUMB reads the old 15-sample layout; we take none.
      BROKEN_MODULE{"no_signature", [](const std::string &m) { return patched(m, SIGNATURE_AT, std::string(4, '\0')); }},
      BROKEN_MODULE{"order_count_0", [](const std::string &m) { return patched(m, SONG_LENGTH_AT, std::string(1, '\0')); }},
      BROKEN_MODULE{"order_count_200", [](const std::string &m) { return patched(m, SONG_LENGTH_AT, "\xC8"); }},
      BROKEN_MODULE{"order_past_file_end", [](const std::string &m) { return patched(m, ORDERS_AT + 5, "\x3C"); }},
      // DUMB loads patterns for all 128 order slots, used or not.
      BROKEN_MODULE{"unused_order_past_file_end", [](const std::string &m) { return patched(m, ORDERS_AT + 127, "\x3C"); }},
      BROKEN_MODULE{"order_entry_200", [](const std::string &m) { return patched(m, ORDERS_AT + 3, "\xC8"); }},
      BROKEN_MODULE{"sample_volume_65", [](const std::string &m) { return patched(m, 20 + 25, "\x41"); }}),
   [](const ::testing::TestParamInfo<BROKEN_MODULE> &info) { return std::string(info.param.name); });

// Variants the check lets through must be ones DUMB really loads.
TEST(music_module, accepted_variants_load_in_dumb)
{
   dumb_register_stdfiles();
   std::string good = read_music();
   const std::string variants[] = {
      patched(good, SIGNATURE_AT, "M!K!"),
      patched(good, SIGNATURE_AT, "FLT4"),
      patched(good, SIGNATURE_AT, "4CHN"),
      patched(good, RESTART_AT, "\xC8"),   // DUMB restarts from 0 instead
      good + "trailing bytes",
   };
   for (const std::string &bytes : variants) {
      SCOPED_TRACE(bytes.substr(SIGNATURE_AT, 4));
      std::string path = write_temp_file(bytes);
      EXPECT_NE(check_module_file(path.c_str()), 0);
      DUH *duh = dumb_load_mod_quick(path.c_str());
      EXPECT_NE(duh, nullptr);
      unload_duh(duh);
      std::remove(path.c_str());
   }
}

// The music as the game loads it.
class music_playback : public ::testing::Test {
 protected:
   void SetUp() override
   {
      dumb_register_packfiles();
      duh = dumb_load_mod(MUSIC_PATH.c_str());
      ASSERT_NE(duh, nullptr);
   }
   void TearDown() override { unload_duh(duh); }
   DUH *duh = nullptr;
};

TEST_F(music_playback, lasts_at_least_a_minute)
{
   EXPECT_GE(duh_get_length(duh), 60 * SECOND);
   EXPECT_LE(duh_get_length(duh), 150 * SECOND);
}

// Renders the song through its end and ten seconds beyond, as the game
// would, and looks at every second: full buffers, sound, no clipping.
TEST_F(music_playback, plays_without_gaps_and_repeats_past_its_length)
{
   DUH_SIGRENDERER *sr = duh_start_sigrenderer(duh, 0, 1, 0);
   ASSERT_NE(sr, nullptr);
   long total = (duh_get_length(duh) / SECOND + 10) * RATE;
   std::vector<short> sound(total);
   for (long done = 0; done < total; done += CHUNK) {
      long want = std::min(CHUNK, total - done);
      ASSERT_EQ(duh_render(sr, 16, 0, 1.0f, 65536.0f / RATE, want, &sound[done]), want) << "at sample " << done;
   }
   duh_end_sigrenderer(sr);
   for (long start = 0; start + RATE <= total; start += RATE) {
      double sum = 0;
      int peak = 0;
      for (long k = start; k < start + RATE; k++) {
         sum += double(sound[k]) * sound[k];
         peak = std::max(peak, std::abs(int(sound[k])));
      }
      SCOPED_TRACE("second " + std::to_string(start / RATE));
      EXPECT_GT(std::sqrt(sum / RATE), 1000.0);   // about -30 dBFS
      EXPECT_LT(peak, 32767);
   }
}

// When the file is missing the game holds null handles and still calls these.
TEST(music_module, null_handles_are_harmless)
{
   dumb_register_packfiles();
   EXPECT_EQ(dumb_load_mod((MUSIC_PATH + ".missing").c_str()), nullptr);
   dumb_it_do_initial_runthrough(nullptr);
   EXPECT_EQ(al_start_duh(nullptr, 1, 0, 1.0f, CHUNK, RATE), nullptr);
   EXPECT_NE(al_poll_duh(nullptr), 0);   // nonzero: "finished"
   al_stop_duh(nullptr);
   unload_duh(nullptr);
}
