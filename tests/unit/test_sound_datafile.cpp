// The shipped sounds.dat and the structure check that guards Allegro's
// datafile loader.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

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
      {"hit", 0.08, 0.15, 32767},   // played at volume 29 of 255 at most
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

TEST(DatafileCheck, AcceptsTheFeaturesAllegroLoads)
{
   // Stereo and 8-bit samples, an extra plain object, and a nested FILE.
   std::vector<std::string> objs = four_samples();
   objs[1] = object("SAMP", samp_body(-16, 11025, 10, 40));
   objs[2] = object("SAMP", samp_body(-8, 8000, 10, 20));
   objs[3] = object("SAMP", samp_body(8, 8000, 10, 10));
   objs.push_back(object("DATA", "hello"));
   objs.push_back(object("FILE", objects(1, {object("SAMP", good_samp(3))})));
   std::string bytes = datafile(6, objs);
   EXPECT_TRUE(check_bytes(bytes));

   std::string path = write_temp_file(bytes);
   DATAFILE *dat = load_datafile(path.c_str());
   remove(path.c_str());
   ASSERT_NE(dat, nullptr);
   EXPECT_EQ(dat[5].type, DAT_FILE);
   EXPECT_EQ(((SAMPLE *)dat[1].dat)->stereo, TRUE);
   unload_datafile(dat);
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

// A broken file the check must refuse.
struct BROKEN_CASE {
   const char *what;
   std::string bytes;
};

// Every way the file may be broken that matters to the loader.
static std::vector<BROKEN_CASE> broken_cases()
{
   std::string good = datafile(4, four_samples());
   size_t first_type = 12 + 12 + 3;   // past magics, count and the NAME "WIN"
   std::vector<std::string> three = four_samples();
   three.pop_back();
   std::vector<std::string> wrong_kind = four_samples();
   wrong_kind[2] = object("DATA", good_samp());
   std::vector<std::string> font = four_samples();
   font.push_back(object("FONT", std::string(2, '\0'), "F"));
   std::vector<std::string> cases_objs[8];
   for (std::vector<std::string> &o : cases_objs)
      o = four_samples();
   cases_objs[0][0] = object("SAMP", samp_body(16, 22050, 1000000, 200));
   cases_objs[1][0] = object("SAMP", samp_body(16, 22050, 99, 200));
   cases_objs[2][0] = object("SAMP", samp_body(12, 22050, 100, 200));
   cases_objs[3][0] = object("SAMP", samp_body(0, 22050, 100, 200));
   cases_objs[4][0] = object("SAMP", samp_body(16, 0, 100, 200));
   cases_objs[5][0] = object("SAMP", samp_body(16, 22050, 0, 0));
   cases_objs[6][0] = object("SAMP", std::string("\0\x10\x56", 3), "S");
   cases_objs[7].push_back(object("DATA", ""));
   std::string unequal = good;
   unequal.replace(first_type + 8, 4, be32(0xffffff00));   // negative: compressed
   std::string long_prop = good;
   long_prop.replace(20, 4, be32(0x7fffffff));
   return {
      {"empty", ""},
      {"garbage", "this is not a datafile at all, just some words"},
      {"packed magic", "slh!" + good.substr(4)},
      {"no no-pack magic", good.substr(4)},
      {"old datafile magic", "slh.all." + good.substr(8)},
      {"truncated in the magic", good.substr(0, 6)},
      {"truncated in the count", good.substr(0, 10)},
      {"truncated in a property", good.substr(0, 22)},
      {"truncated in an object header", good.substr(0, first_type + 6)},
      {"truncated in a sample header", good.substr(0, first_type + 15)},
      {"truncated in sample data", good.substr(0, good.size() / 2)},
      {"one byte short", good.substr(0, good.size() - 1)},
      {"trailing bytes", good + "junk"},
      {"count larger than the objects", datafile(5, four_samples())},
      {"huge count", datafile(0x7fffffff, four_samples())},
      {"fewer than four objects", datafile(3, three)},
      {"object 2 not a sample", datafile(4, wrong_kind)},
      {"property larger than the file", long_prop},
      {"compressed object", unequal},
      {"object type with an unwalked reader", datafile(5, font)},
      {"sample length too large", datafile(4, cases_objs[0])},
      {"sample data longer than its length", datafile(4, cases_objs[1])},
      {"sample bits 12", datafile(4, cases_objs[2])},
      {"sample bits 0", datafile(4, cases_objs[3])},
      {"sample rate 0", datafile(4, cases_objs[4])},
      {"empty sample", datafile(4, cases_objs[5])},
      {"sample body shorter than its header", datafile(4, cases_objs[6])},
      {"empty object", datafile(5, cases_objs[7])},
   };
}

TEST(DatafileCheck, RefusesEveryBrokenFile)
{
   // Each case breaks this good file in one place.
   ASSERT_TRUE(check_bytes(datafile(4, four_samples())));
   for (const BROKEN_CASE &c : broken_cases())
      EXPECT_FALSE(check_bytes(c.bytes)) << c.what;
}

TEST(DatafileCheck, FollowsNestedFilesUpToTheDepthLimit)
{
   EXPECT_TRUE(check_bytes(nested(DATAFILE_MAX_DEPTH)));
   EXPECT_FALSE(check_bytes(nested(DATAFILE_MAX_DEPTH + 1)));
}

// Loads bytes with Allegro's own loader; only for files known not to crash it.
static DATAFILE *allegro_load(const std::string &bytes)
{
   std::string path = write_temp_file(bytes);
   DATAFILE *dat = load_datafile(path.c_str());
   remove(path.c_str());
   return dat;
}

TEST(DatafileCheck, RefusalsMatchWhatAllegroWouldGetWrong)
{
   // Allegro loads a sample whose length runs far past its data, and one
   // with bits it cannot play; the mixer would read beyond the data.
   std::vector<std::string> objs = four_samples();
   objs[0] = object("SAMP", samp_body(16, 22050, 1000000, 200));
   objs[1] = object("SAMP", samp_body(12, 22050, 100, 200));
   DATAFILE *dat = allegro_load(datafile(4, objs));
   ASSERT_NE(dat, nullptr);
   EXPECT_EQ(((SAMPLE *)dat[0].dat)->len, 1000000u);
   EXPECT_EQ(dat[0].size, 208);
   EXPECT_EQ(((SAMPLE *)dat[1].dat)->bits, 12);
   unload_datafile(dat);
   EXPECT_FALSE(check_bytes(datafile(4, objs)));

   // Without the no-pack magic Allegro refuses the file as well: "ALL."
   // alone is not a datafile start.
   std::string bare = datafile(4, four_samples()).substr(4);
   EXPECT_EQ(allegro_load(bare), nullptr);
   EXPECT_FALSE(check_bytes(bare));
}
