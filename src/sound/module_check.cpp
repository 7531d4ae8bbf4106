// Reads a module's fixed 1084-byte header and checks that DUMB 0.9.3's MOD
// reader will find what the header promises, with the tags it reads safely.
#include "sound/module_check.h"

#include <cstdio>
#include <cstring>

static constexpr int MOD_HEADER_SIZE = 1084;
static constexpr int MOD_SAMPLE_SLOTS = 31;
static constexpr int MOD_SLOTS_AT = 20;   // after the title
static constexpr int MOD_SLOT_SIZE = 30;
static constexpr int MOD_SONG_LENGTH_AT = 950;   // order count, then restart
static constexpr int MOD_ORDERS_AT = 952;
static constexpr int MOD_ORDER_SLOTS = 128;
static constexpr int MOD_SIGNATURE_AT = 1080;
static constexpr int MOD_MAX_CHANNELS = 32;
static constexpr int MOD_MAX_VOLUME = 64;
static constexpr long MOD_CHANNEL_PATTERN_BYTES = 64 * 4;   // 64 rows of 4 bytes

// The 4-channel tags DUMB maps straight to four channels. "FLT8" is left out
// on purpose: DUMB 0.9.3 halves its order entries through a pointer it has
// not set yet, and sizes its pattern buffer for zero channels.
static const char *const FOUR_CHANNEL_TAGS[] = {"M.K.", "M!K!", "M&K!", "N.T.", "FLT4"};

static bool is_digit(unsigned char c)
{
   return c >= '0' && c <= '9';
}

// Channels the signature declares, as DUMB counts them, or 0 for a tag we
// refuse (including none at all: the old 15-sample layout).
static int signature_channels(const unsigned char *tag)
{
   for (const char *known : FOUR_CHANNEL_TAGS)
      if (std::memcmp(tag, known, 4) == 0)
         return 4;
   if (std::memcmp(tag + 1, "CHN", 3) == 0 && tag[0] >= '1' && tag[0] <= '9')
      return tag[0] - '0';
   if (std::memcmp(tag + 2, "CH", 2) == 0 && is_digit(tag[0]) && is_digit(tag[1])) {
      // DUMB only takes two digits from "10CH" on; "04CH" would turn the
      // file into a 15-sample module.
      int channels = (tag[0] - '0') * 10 + (tag[1] - '0');
      if (channels >= 10 && channels <= MOD_MAX_CHANNELS)
         return channels;
   }
   return 0;
}

// Patterns the reader loads: one more than the highest entry among all 128
// order slots, used or not; 0 when an entry is past the 128-pattern limit.
static int pattern_count(const unsigned char *header)
{
   int highest = 0;
   for (int k = 0; k < MOD_ORDER_SLOTS; k++) {
      int entry = header[MOD_ORDERS_AT + k];
      if (entry >= MOD_ORDER_SLOTS)
         return 0;
      if (entry > highest)
         highest = entry;
   }
   return highest + 1;
}

// Bytes of sample data the slots declare, or -1 when a slot is not sane.
static long sample_bytes(const unsigned char *header)
{
   long total = 0;
   for (int k = 0; k < MOD_SAMPLE_SLOTS; k++) {
      const unsigned char *slot = header + MOD_SLOTS_AT + k * MOD_SLOT_SIZE;
      // Name (22), length in words, finetune, volume, loop start, loop length.
      long words = (slot[22] << 8) | slot[23];
      if (slot[25] > MOD_MAX_VOLUME)
         return -1;
      // DUMB clamps loops to the sample, so loop fields need no check here.
      total += words * 2;
   }
   return total;
}

// Size the whole module must reach, or 0 when the header is refused.
static long required_size(const unsigned char *header)
{
   int channels = signature_channels(header + MOD_SIGNATURE_AT);
   int orders = header[MOD_SONG_LENGTH_AT];
   int patterns = pattern_count(header);
   long samples = sample_bytes(header);
   if (channels == 0 || orders < 1 || orders > MOD_ORDER_SLOTS || patterns == 0 || samples < 0)
      return 0;
   return MOD_HEADER_SIZE + patterns * channels * MOD_CHANNEL_PATTERN_BYTES + samples;
}

// True when the open file has a byte at offset size - 1.
static bool file_reaches(FILE *f, long size)
{
   return std::fseek(f, size - 1, SEEK_SET) == 0 && std::fgetc(f) != EOF;
}

int check_module_file(const char *path)
{
   if (!path)
      return 0;
   FILE *f = std::fopen(path, "rb");
   if (!f)
      return 0;
   unsigned char header[MOD_HEADER_SIZE];
   bool ok = std::fread(header, 1, sizeof header, f) == sizeof header;
   long size = ok ? required_size(header) : 0;
   ok = size > 0 && file_reaches(f, size);
   std::fclose(f);
   return ok ? 1 : 0;
}
