// The background music: the generated module passes the check, DUMB loads
// it and plays it without end; the check refuses only the modules that harm
// DUMB; hostile modules load at once and play in constant memory.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <malloc.h>
#include <string>
#include <vector>

#include <aldumb.h>
#include <gtest/gtest.h>

#include "library_outcome.h"
#include "sound/module_check.h"
#include "sound/music.h"
#include "test_support.h"

static const std::string MUSIC_PATH = std::string(KX52_SOURCE_DIR) + "/assets/tapeswirl.mod";
static constexpr int RATE = 22050;        // the game's playback rate, mono
static constexpr long CHUNK = 4096;       // the game's stream buffer
static constexpr long SECOND = 65536;     // DUMB's time unit per second

// The music's output stream, stood in for at link time: DUMB's player asks
// the sound library for it, and these record what was asked and take every
// buffer the player renders, as the library's mixer would.
struct STREAM_REQUEST {
   int len, bits, stereo, freq;
};
static std::vector<STREAM_REQUEST> stream_requests;
static AUDIOSTREAM stream;
static std::vector<unsigned short> stream_buffer;
static std::vector<unsigned short> *heard = nullptr;   // where taken buffers go, if anywhere
static long buffers_taken = 0;

AUDIOSTREAM *play_audio_stream(int len, int bits, int stereo, int freq, int, int)
{
   stream_requests.push_back({len, bits, stereo, freq});
   stream_buffer.assign(size_t(len) * (stereo ? 2 : 1), 0);
   stream = AUDIOSTREAM{};
   stream.len = len;
   return &stream;
}

// The mixer always wants the next buffer: every poll renders one.
void *get_audio_stream_buffer(AUDIOSTREAM *)
{
   return stream_buffer.data();
}

void free_audio_stream_buffer(AUDIOSTREAM *)
{
   buffers_taken++;
   if (heard)
      heard->insert(heard->end(), stream_buffer.begin(), stream_buffer.end());
}

void stop_audio_stream(AUDIOSTREAM *) {}

void voice_set_priority(int, int) {}

// Starts the music at PATH as start-up does, with the stream record empty.
static void start_game_music(const std::string &path)
{
   reset_game();
   stream_requests.clear();
   buffers_taken = 0;
   game.music_path = path.c_str();
   register_music_files();
   start_music();
}

// Stops and frees what start_game_music made (the game itself never does).
static void stop_game_music()
{
   al_stop_duh(game.music_player);
   unload_duh(game.music);
   reset_game();
}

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

// One cell of a pattern: row, channel and its four bytes (sample and
// period, then sample and effect, effect value).
struct MOD_CELL {
   int row, channel;
   unsigned char bytes[4];
};

// A small module: one pattern played `orders` times, one looping sample of
// 200 bytes (a square wave), the cells given. `samples` is 31 with a tag
// at 1080, or 15 for the old untagged layout.
static std::string build_module(const std::string &tag, int channels, int orders,
                                const std::vector<MOD_CELL> &cells, int samples = 31)
{
   int header = 20 + samples * 30 + 2 + 128 + (samples == 31 ? 4 : 0);
   std::string m(header + channels * 256 + 200, '\0');
   m.replace(0, 6, "kx52 t");
   const unsigned char slot[8] = {0, 100, 0, 64, 0, 0, 0, 100};   // 100 words, volume 64, looped
   m.replace(20 + 22, 8, std::string((const char *)slot, 8));
   int song_length_at = 20 + samples * 30;
   m[song_length_at] = char(orders);
   if (samples == 31)
      m.replace(SIGNATURE_AT, 4, tag);
   for (const MOD_CELL &c : cells)
      m.replace(header + (c.row * channels + c.channel) * 4, 4, std::string((const char *)c.bytes, 4));
   for (int k = 0; k < 200; k++)
      m[header + channels * 256 + k] = (k % 20) < 10 ? 60 : -60;
   return m;
}

// A note of sample 1 at period 214 (C-2) on row 0 of channel 0.
static const MOD_CELL FIRST_NOTE = {0, 0, {0x00, 214, 0x10, 0x00}};

// Six channels, one pattern whose pattern loops never end: on channels 1
// and 3 a loop of one row (E62) sits inside a loop of rows (E61), and with
// no E60 both loops start at row 0, so the outer loop starts the inner one
// again for ever. DUMB's run-through then never ends and stores a seek
// point every half minute of music, about 4.5 MB a second. 2820 bytes.
static std::string nested_loop_module()
{
   return build_module("6CHN", 6, 1,
                       {FIRST_NOTE,
                        {0, 1, {0, 0, 0x0E, 0x62}}, {4, 1, {0, 0, 0x0E, 0x61}},
                        {0, 3, {0, 0, 0x0E, 0x62}}, {6, 3, {0, 0, 0x0E, 0x61}}});
}

// Four channels, 128 orders of one pattern at speed 31 with a pattern
// delay of 15 (EEF) on every row: 22 hours of music, all of which DUMB's
// run-through plays through.
static std::string long_delay_module()
{
   std::vector<MOD_CELL> cells = {FIRST_NOTE};
   for (int row = 0; row < 64; row++) {
      cells.push_back({row, 2, {0, 0, 0x0E, 0xEF}});
      cells.push_back({row, 3, {0, 0, 0x0F, 31}});
   }
   return build_module("M.K.", 4, 128, cells);
}

static const std::string CORPUS = std::string(KX52_SOURCE_DIR) + "/fuzz/corpus/fuzz_module/";

// The modules above sit in the fuzz corpus, where the end-to-end test
// takes the nested-loop one from; they must be what these builders make.
TEST(music_module, hostile_modules_in_the_corpus_are_the_built_ones)
{
   const std::pair<const char *, std::string> modules[] = {
      {"nested_pattern_loops", nested_loop_module()},
      {"long_pattern_delays", long_delay_module()},
   };
   for (const auto &[name, bytes] : modules) {
      std::ifstream in(CORPUS + name, std::ios::binary);
      std::string committed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      EXPECT_EQ(committed, bytes) << CORPUS << name << " differs from its builder";
   }
   EXPECT_EQ(nested_loop_module().size(), 2820u);
}

// Bytes in use on the heap.
static size_t heap_in_use()
{
   return mallinfo2().uordblks;
}

// The game loads these without DUMB's run-through and plays them through
// its own player; rendered buffer by buffer as the game polls, they take no
// memory beyond the first buffers however long they go on: half an hour of
// each here.
TEST(music_module, hostile_modules_play_on_in_constant_memory)
{
   for (const std::string &bytes : {nested_loop_module(), long_delay_module()}) {
      std::string path = write_temp_file(bytes);
      start_game_music(path);
      std::remove(path.c_str());
      ASSERT_NE(game.music_player, nullptr);
      long buffers = 30 * 60 * RATE / CHUNK;
      size_t settled = 0;
      for (long k = 0; k < buffers; k++) {
         poll_music();
         if (k == 10)
            settled = heap_in_use();
      }
      EXPECT_EQ(buffers_taken, buffers);
      EXPECT_EQ(heap_in_use(), settled);
      stop_game_music();
   }
}

// A module fixture for the check: its name, its bytes, whether the check
// takes it, and what DUMB's reader does with it unchecked.
struct MODULE_CASE {
   const char *name;
   std::string bytes;
   bool accepted;
   LIBRARY_OUTCOME library;
};

// Names the case in test output instead of dumping its bytes.
static void PrintTo(const MODULE_CASE &c, std::ostream *out)
{
   *out << c.name;
}

// The committed module turned into a 15-sample one: title, the first 15
// sample slots, song length, restart and orders, then no tag.
static std::string as_fifteen_samples(const std::string &m)
{
   return m.substr(0, 20 + 15 * 30) + m.substr(950, 130) + m.substr(HEADER_SIZE);
}

// Every rule the check keeps, with the file that shows its danger; and the
// variants it lets through, each of which DUMB reads or refuses safely.
static std::vector<MODULE_CASE> module_cases()
{
   std::string good = read_music();
   return {
      // DUMB halves the order entries through a pointer not yet set.
      {"flt8_tag", patched(good, SIGNATURE_AT, "FLT8"), false, CRASHED},
      {"as_committed", good, true, SAFE_LOADED},
      {"nested_pattern_loops", nested_loop_module(), true, SAFE_LOADED},
      {"long_pattern_delays", long_delay_module(), true, SAFE_LOADED},
      {"untagged_15_samples", as_fifteen_samples(good), true, SAFE_LOADED},
      {"untagged_15_samples_built", build_module("", 4, 1, {FIRST_NOTE}, 15), true, SAFE_LOADED},
      {"sample_volume_65", patched(good, 20 + 25, "\x41"), true, SAFE_LOADED},
      {"sample_volume_255", patched(good, 20 + 25, "\xFF"), true, SAFE_LOADED},
      {"restart_200", patched(good, RESTART_AT, "\xC8"), true, SAFE_LOADED},
      {"octa_tag", patched(good, SIGNATURE_AT, "OCTA"), true, SAFE_REFUSED},
      {"tdz3_tag", patched(good, SIGNATURE_AT, "TDZ3"), true, SAFE_LOADED},
      {"six_channel_tag_on_four_channel_data", patched(good, SIGNATURE_AT, "6CHN"), true, SAFE_REFUSED},
      {"zeroed_tag", patched(good, SIGNATURE_AT, std::string(4, '\0')), true, SAFE_REFUSED},
      {"order_count_0", patched(good, SONG_LENGTH_AT, std::string(1, '\0')), true, SAFE_REFUSED},
      {"order_count_200", patched(good, SONG_LENGTH_AT, "\xC8"), true, SAFE_REFUSED},
      {"order_entry_200_past_the_end", patched(good, ORDERS_AT + 3, "\xC8"), true, SAFE_REFUSED},
      {"truncated_in_header", good.substr(0, 600), true, SAFE_REFUSED},
      {"truncated_in_patterns", good.substr(0, HEADER_SIZE + 1000), true, SAFE_REFUSED},
      {"truncated_in_samples", good.substr(0, good.size() - 1), true, SAFE_REFUSED},
      {"trailing_bytes", good + "trailing bytes", true, SAFE_LOADED},
      {"empty", "", true, SAFE_REFUSED},
   };
}

class module_check_cases : public ::testing::TestWithParam<MODULE_CASE> {};

TEST_P(module_check_cases, check_refuses_only_what_harms_dumb)
{
   const MODULE_CASE &c = GetParam();
   ASSERT_GT(read_music().size(), size_t(HEADER_SIZE + 2048));
   std::string path = write_temp_file(c.bytes);
   EXPECT_EQ(check_module_file(path.c_str()) != 0, c.accepted);
   std::remove(path.c_str());
   if (library_outcomes_available()) {
      EXPECT_STREQ(outcome_name(run_library_loader("mod", c.bytes)), outcome_name(c.library));
   }
}

INSTANTIATE_TEST_SUITE_P(music_module, module_check_cases, ::testing::ValuesIn(module_cases()),
                         [](const ::testing::TestParamInfo<MODULE_CASE> &info) {
                            return std::string(info.param.name);
                         });

// How long the committed module plays before it repeats, by DUMB's own
// run-through (which the game skips: it needs no length).
static long module_length()
{
   dumb_register_packfiles();
   DUH *duh = dumb_load_mod(MUSIC_PATH.c_str());
   long length = duh ? duh_get_length(duh) : 0;
   unload_duh(duh);
   return length;
}

TEST(music_playback, lasts_at_least_a_minute)
{
   EXPECT_GE(module_length(), 60 * SECOND);
   EXPECT_LE(module_length(), 150 * SECOND);
}

// The game asks for one stream of 4096-sample buffers, mono, 16 bits,
// 22050 a second, and its player fills them with the module from its start
// at full volume: the same samples DUMB renders with those settings.
TEST(music_playback, starts_mono_at_22050_and_full_volume_from_the_start)
{
   std::vector<unsigned short> sound;
   heard = &sound;
   start_game_music(MUSIC_PATH);
   ASSERT_NE(game.music_player, nullptr);
   for (int k = 0; k < 20; k++)
      poll_music();
   heard = nullptr;
   ASSERT_EQ(stream_requests.size(), 1u);
   const STREAM_REQUEST &r = stream_requests[0];
   EXPECT_EQ(r.len, CHUNK);
   EXPECT_EQ(r.bits, 16);
   EXPECT_EQ(r.stereo, 0);
   EXPECT_EQ(r.freq, RATE);
   stop_game_music();

   DUH *duh = dumb_load_mod_quick(MUSIC_PATH.c_str());
   ASSERT_NE(duh, nullptr);
   DUH_SIGRENDERER *sr = duh_start_sigrenderer(duh, 0, 1, 0);
   std::vector<unsigned short> want(20 * CHUNK);
   for (int k = 0; k < 20; k++)
      ASSERT_EQ(duh_render(sr, 16, 1, 1.0f, 65536.0f / RATE, CHUNK, &want[k * CHUNK]), CHUNK);
   duh_end_sigrenderer(sr);
   unload_duh(duh);
   ASSERT_EQ(sound.size(), want.size());
   EXPECT_TRUE(sound == want) << "the game's player renders other samples";
}

// The game's player, polled through the song's end and ten seconds beyond,
// hands over a full buffer every time, every second of it sounding and none
// clipped: the music repeats with no gap.
TEST(music_playback, plays_without_gaps_and_repeats_past_its_length)
{
   long total = (module_length() / SECOND + 10) * RATE;
   std::vector<unsigned short> sound;
   heard = &sound;
   start_game_music(MUSIC_PATH);
   ASSERT_NE(game.music_player, nullptr);
   long polls = (total + CHUNK - 1) / CHUNK;
   for (long k = 0; k < polls; k++)
      poll_music();
   heard = nullptr;
   EXPECT_EQ(buffers_taken, polls);
   stop_game_music();
   ASSERT_GE(long(sound.size()), total);
   for (long start = 0; start + RATE <= total; start += RATE) {
      double sum = 0;
      int peak = 0;
      for (long k = start; k < start + RATE; k++) {
         int v = int(sound[k]) - 0x8000;   // unsigned samples, silence at 0x8000
         sum += double(v) * v;
         peak = std::max(peak, std::abs(v));
      }
      SCOPED_TRACE("second " + std::to_string(start / RATE));
      EXPECT_GT(std::sqrt(sum / RATE), 1000.0);   // about -30 dBFS
      EXPECT_LT(peak, 32767);
   }
}

// With no module, or one the check refuses, the game holds no music and no
// player, asks for no stream, and its polls do nothing.
TEST(music_playback, no_usable_module_means_no_music_and_harmless_polls)
{
   const std::string cases[] = {MUSIC_PATH + ".missing", write_temp_file("not a module")};
   for (const std::string &path : cases) {
      SCOPED_TRACE(path);
      start_game_music(path);
      EXPECT_EQ(game.music, nullptr);
      EXPECT_EQ(game.music_player, nullptr);
      for (int k = 0; k < 3; k++)
         poll_music();
      EXPECT_TRUE(stream_requests.empty());
      EXPECT_EQ(buffers_taken, 0);
   }
   std::remove(cases[1].c_str());
   reset_game();
}
