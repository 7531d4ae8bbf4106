// The shipped sounds.dat and the structure check that guards Allegro's
// datafile loader.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "library_outcome.h"

#include "sound/datafile_check.h"
#include "sound/effects.h"
#include "test_support.h"

static const char *const ASSET = KX52_SOURCE_DIR "/assets/sounds.dat";

// A big-endian 32-bit number.
static std::string be32(uint32_t v)
{
   return {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

// A big-endian 16-bit number.
static std::string be16(uint16_t v)
{
   return {char(v >> 8), char(v)};
}

// A SAMP body: header numbers, then `data_bytes` bytes of silence-ish data.
static std::string samp_body(int bits, uint16_t freq, uint32_t len, size_t data_bytes)
{
   return be16((uint16_t)(int16_t)bits) + be16(freq) + be32(len) + std::string(data_bytes, '\x80');
}

// A well-formed mono 16-bit SAMP body of `len` samples.
static std::string good_samp(uint32_t len = 100)
{
   return samp_body(16, 22050, len, len * 2);
}

// One object: an optional NAME property, then type, both sizes and body.
static std::string object(const char *type, const std::string &body, const char *name = "X")
{
   std::string prop = std::string("propNAME") + be32((uint32_t)std::string(name).size()) + name;
   return prop + type + be32((uint32_t)body.size()) + be32((uint32_t)body.size()) + body;
}

// A datafile body: an object count and objects.
static std::string objects(uint32_t count, const std::vector<std::string> &objs)
{
   std::string s = be32(count);
   for (const std::string &o : objs)
      s += o;
   return s;
}

// A whole uncompressed datafile.
static std::string datafile(uint32_t count, const std::vector<std::string> &objs)
{
   return "slh.ALL." + objects(count, objs);
}

// Four good samples: the smallest file the game accepts.
static std::vector<std::string> four_samples()
{
   return {object("SAMP", good_samp(), "WIN"), object("SAMP", good_samp(), "LOSS"),
           object("SAMP", good_samp(), "HIT"), object("SAMP", good_samp(), "SHOT")};
}

// Writes bytes to a temporary file, runs the check on it and removes it.
static int check_bytes(const std::string &bytes)
{
   std::string path = write_temp_file(bytes);
   int ok = check_sound_datafile(path.c_str());
   remove(path.c_str());
   return ok;
}

// Each sample of the shipped file, as Allegro loaded it.
struct SOUND_EXPECTATION {
   const char *name;
   double min_seconds, max_seconds;   // length at the sample's own rate
   int max_peak;                      // largest distance from silence, of 32768
};

TEST(SoundsAsset, PassesTheCheckAndLoadsAsFourPlausibleSamples)
{
   static const SOUND_EXPECTATION expect[SFX_COUNT] = {
      {"win", 2.0, 3.0, 32767},     // a fanfare and a held chord
      {"loss", 0.6, 1.0, 32767},
      {"hit", 0.02, 0.15, 32767},   // short: held fire starts hundreds a second
      {"shot", 0.06, 0.10, 32767},  // up to 60 a second: must be short
   };
   ASSERT_TRUE(check_sound_datafile(ASSET));
   DATAFILE *dat = load_datafile(ASSET);
   ASSERT_NE(dat, nullptr);
   for (int k = 0; k < SFX_COUNT; k++) {
      SCOPED_TRACE(expect[k].name);
      ASSERT_EQ(dat[k].type, DAT_SAMPLE);
      const SAMPLE *s = (const SAMPLE *)dat[k].dat;
      ASSERT_EQ(s->bits, 16);
      EXPECT_FALSE(s->stereo);
      EXPECT_GE(s->freq, 11025);
      EXPECT_LE(s->freq, 44100);
      double seconds = (double)s->len / s->freq;
      EXPECT_GE(seconds, expect[k].min_seconds);
      EXPECT_LE(seconds, expect[k].max_seconds);
      // Allegro's 16-bit data is unsigned: 0x8000 is silence.
      const uint16_t *d = (const uint16_t *)s->data;
      int peak = 0;
      for (unsigned long n = 0; n < s->len; n++)
         peak = std::max(peak, std::abs((int)d[n] - 0x8000));
      EXPECT_GT(peak, 4000) << "too quiet";
      EXPECT_LE(peak, expect[k].max_peak);
      // Fades at both ends: no click when a sample starts or stops.
      EXPECT_LE(std::abs((int)d[0] - 0x8000), 64);
      EXPECT_LE(std::abs((int)d[s->len - 1] - 0x8000), 64);
   }
   unload_datafile(dat);
}

// The stream after the no-pack magic, written again through Allegro's
// packfile writer with compression: "slh!" and LZSS, as the grabber packs.
static std::string packed(const std::string &plain)
{
   std::string path = write_temp_file("");
   PACKFILE *f = pack_fopen(path.c_str(), F_WRITE_PACKED);
   EXPECT_NE(f, nullptr);
   if (f) {
      pack_fwrite(plain.data() + 4, (long)plain.size() - 4, f);
      pack_fclose(f);
   }
   std::ifstream in(path, std::ios::binary);
   std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
   remove(path.c_str());
   return bytes;
}

// A plain datafile whose objects' bodies are each compressed on their own,
// as the grabber writes them with per-object compression.
static std::string compressed_objects(const std::vector<std::pair<const char *, std::string>> &objs)
{
   std::string path = write_temp_file("");
   PACKFILE *f = pack_fopen(path.c_str(), F_WRITE_NOPACK);
   EXPECT_NE(f, nullptr);
   if (f) {
      pack_mputl(DAT_MAGIC, f);
      pack_mputl((int32_t)objs.size(), f);
      for (const auto &[type, body] : objs) {
         pack_mputl(DAT_ID(type[0], type[1], type[2], type[3]), f);
         PACKFILE *chunk = pack_fopen_chunk(f, TRUE);
         pack_fwrite(body.data(), (long)body.size(), chunk);
         f = pack_fclose_chunk(chunk);
      }
      pack_fclose(f);
   }
   std::ifstream in(path, std::ios::binary);
   std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
   remove(path.c_str());
   return bytes;
}

TEST(DatafileCheck, RefusesMissingFilesAndObjectPaths)
{
   EXPECT_FALSE(check_sound_datafile(KX52_BINARY_DIR "/no-such-sounds.dat"));
   EXPECT_FALSE(check_sound_datafile(nullptr));
   // Allegro reads "a#b" as object b of datafile a, not as the file "a#b".
   std::string path = write_temp_file(datafile(4, four_samples()));
   std::string hashed = path + "#WIN";
   ASSERT_EQ(rename(path.c_str(), hashed.c_str()), 0);
   EXPECT_FALSE(check_sound_datafile(hashed.c_str()));
   remove(hashed.c_str());
}

// Builds a datafile whose first object is a FILE nested `depth` deep.
static std::string nested(int depth)
{
   std::string inner = objects(1, {object("SAMP", good_samp(2))});
   for (int k = 1; k < depth; k++)
      inner = objects(1, {object("FILE", inner)});
   std::vector<std::string> objs = four_samples();
   objs.push_back(object("FILE", inner));
   return datafile(5, objs);
}

// A FILE object holding a FILE object, `depth` deep, around one sample;
// built in one pass, each level's size known from the levels inside it.
static std::string deeply_nested(int depth)
{
   std::string inner = objects(1, {object("SAMP", good_samp(2))});
   std::string out;
   for (int k = 0; k < depth; k++) {
      uint32_t size = (uint32_t)(inner.size() + 16 * (depth - 1 - k));
      out += "FILE" + be32(size) + be32(size) + (k < depth - 1 ? be32(1) : "");
   }
   return out + inner;
}

// A datafile fixture for the check: what it is, its bytes, whether the
// check takes it, and what Allegro's loader does with it unchecked.
struct DATAFILE_CASE {
   const char *what;
   std::string bytes;
   bool accepted;
   LIBRARY_OUTCOME library;
};

// Every rule the walk keeps, with the file that shows its danger in
// Allegro's loader (most end in the loader's failing path, which frees the
// object table twice); the files the walk refuses because they hold no
// sound set, as the loader itself would find; and the variants it lets
// through, each of which Allegro loads safely.
static std::vector<DATAFILE_CASE> datafile_cases()
{
   std::vector<std::string> four = four_samples();
   std::string good = datafile(4, four);
   size_t first_type = 12 + 12 + 3;   // past magics, count and the NAME "WIN"
   // Object 0 replaced, or a fifth object added, by `o`.
   auto with_first = [&](const std::string &o) {
      std::vector<std::string> objs = four;
      objs[0] = o;
      return datafile(4, objs);
   };
   auto with_fifth = [&](const std::string &o) {
      std::vector<std::string> objs = four;
      objs.push_back(o);
      return datafile(5, objs);
   };
   std::vector<std::string> three = four;
   three.pop_back();
   std::vector<std::string> wrong_kind = four;
   wrong_kind[2] = object("DATA", good_samp());
   return {
      // Dangers: each file makes the unchecked loader crash, hang, or read
      // or write out of bounds.
      {"cut short in sample data", good.substr(0, good.size() / 2), false, CRASHED},
      // Safe but refused by the same rule: the loader pads the last sample
      // with made-up values.
      {"cut short by one byte", good.substr(0, good.size() - 1), false, SAFE_LOADED},
      {"cut short in an object header", good.substr(0, first_type + 6), false, CRASHED},
      {"packed and cut in half", packed(good).substr(0, packed(good).size() / 2), false, CRASHED},
      {"object count above the objects present", datafile(5, four), false, CRASHED},
      {"object count 2^32 - 1", datafile(0xffffffff, four), false, MEMORY_ERROR},
      {"property size past the end", good.substr(0, 20) + be32(0x7fffffff) + good.substr(24), false, CRASHED},
      {"property size 2^32 - 1", good.substr(0, 20) + be32(0xffffffff) + good.substr(24), false, CRASHED},
      // Allegro allocates the header's length whatever the body holds: 8 GB.
      {"sample length far past its body", with_first(object("SAMP", samp_body(16, 22050, 0x7fffffff, 200))), false, CRASHED},
      {"sample body shorter than its header", with_first(object("SAMP", std::string("\0\x10\x56", 3))), false, CRASHED},
      {"bitmap larger than its body", with_fifth(object("BMP ", be16(32) + be16(65535) + be16(65535) + std::string(16, '\0'))), false, CRASHED},
      {"font with a broken body", with_fifth(object("FONT", be16(0) + be16(5) + std::string(8, '\0'))), false, CRASHED},
      {"MIDI track longer than its body", with_fifth(object("MIDI", be16(96) + be32(0x7ffffff0) + std::string(16, '\0'))), false, CRASHED},
      {"object typed as the end marker", with_fifth(object("\xff\xff\xff\xff", "abc")), false, CRASHED},
      {"FILE objects nested 100000 deep", with_fifth(deeply_nested(100000)), false, HUNG},
      // No sound set, as the loader or the game finds too.
      {"empty", "", false, SAFE_REFUSED},
      {"garbage", "this is not a datafile at all, just some words", false, SAFE_REFUSED},
      {"no no-pack magic", good.substr(4), false, SAFE_REFUSED},
      // The old format's own reader, which the walk does not follow.
      {"old datafile magic", "slh.all." + good.substr(8), false, SAFE_LOADED},
      {"fewer than four objects", datafile(3, three), false, SAFE_LOADED},
      {"object 2 not a sample", datafile(4, wrong_kind), false, SAFE_LOADED},
      // Variants Allegro loads safely.
      {"as built", good, true, SAFE_LOADED},
      {"packed", packed(good), true, SAFE_LOADED},
      {"packed, with trailing bytes", packed(good + "junk"), true, SAFE_LOADED},
      {"objects compressed one by one",
       compressed_objects({{"SAMP", good_samp()}, {"SAMP", good_samp()}, {"SAMP", good_samp(7)}, {"SAMP", good_samp()}}),
       true, SAFE_LOADED},
      {"trailing bytes", good + "junk", true, SAFE_LOADED},
      {"stereo 16-bit, stereo 8-bit and mono 8-bit samples",
       datafile(4, {four[0], object("SAMP", samp_body(-16, 11025, 10, 40)), object("SAMP", samp_body(-8, 8000, 10, 20)),
                    object("SAMP", samp_body(8, 8000, 10, 10))}),
       true, SAFE_LOADED},
      {"sample data longer than its length", with_first(object("SAMP", samp_body(16, 22050, 99, 200))), true, SAFE_LOADED},
      {"sample bits 12", with_first(object("SAMP", samp_body(12, 22050, 100, 200))), true, SAFE_LOADED},
      {"sample bits 0", with_first(object("SAMP", samp_body(0, 22050, 100, 200))), true, SAFE_LOADED},
      {"sample rate 0", with_first(object("SAMP", samp_body(16, 0, 100, 200))), true, SAFE_LOADED},
      {"empty object after object 3", with_fifth(object("DATA", "")), true, SAFE_LOADED},
      {"MIDI after object 3", with_fifth(object("MIDI", be16(96) + be32(3) + "abc" + be32(0xffffffff) + std::string(30 * 4, '\0'))), true, SAFE_LOADED},
      {"palette and a type of its own after object 3", datafile(6, {four[0], four[1], four[2], four[3], object("PAL ", std::string(768, '\0')), object("XYZW", "hello")}), true, SAFE_LOADED},
      {"nested FILE with trailing bytes", with_fifth(object("FILE", objects(1, {object("SAMP", good_samp(3))}) + "junk")), true, SAFE_LOADED},
   };
}

TEST(DatafileCheck, RefusesOnlyWhatHarmsTheLoader)
{
   for (const DATAFILE_CASE &c : datafile_cases()) {
      SCOPED_TRACE(c.what);
      EXPECT_EQ(check_bytes(c.bytes) != 0, c.accepted);
      if (library_outcomes_available()) {
         EXPECT_STREQ(outcome_name(run_library_loader("dat", c.bytes)), outcome_name(c.library));
      }
   }
}

TEST(DatafileCheck, FollowsNestedFilesUpToTheDepthLimit)
{
   EXPECT_TRUE(check_bytes(nested(DATAFILE_MAX_DEPTH)));
   EXPECT_FALSE(check_bytes(nested(DATAFILE_MAX_DEPTH + 1)));
}

// The walk itself reads no further than its budget into a stream that
// unpacks to more: a packed file of 80 MB of zeros in a DATA object.
TEST(DatafileCheck, StopsReadingAtItsBudget)
{
   std::vector<std::string> objs = four_samples();
   objs.push_back(object("DATA", std::string(DATAFILE_MAX_BYTES + 16 * 1024 * 1024, '\0')));
   std::string bytes = packed(datafile(5, objs));
   EXPECT_LT(bytes.size(), size_t(DATAFILE_MAX_BYTES / 4));
   EXPECT_FALSE(check_bytes(bytes));
}
