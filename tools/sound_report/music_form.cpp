// Reading the song's order table and comparing its bars note for note.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "music_form.h"

static const int ORDERS_AT = 950, RESTART_AT = 951, TABLE_AT = 952, SIGNATURE_AT = 1080;
static const int PATTERNS_AT = 1084, PATTERN_BYTES = 1024, BAR_BYTES = 256, BARS = 4;
// ProTracker's start: 6 ticks a row, 125 beats a minute (2.5 / 125 s a tick).
static const double ROW_SECONDS = 6 * 2.5 / 125;

// The bytes of bar `bar` (0 to 3) of the pattern at order position `order`.
static std::string bar_bytes(const std::string &mod, int order, int bar)
{
   int pattern = (unsigned char)mod[TABLE_AT + order];
   size_t at = PATTERNS_AT + size_t(pattern) * PATTERN_BYTES + size_t(bar) * BAR_BYTES;
   return at + BAR_BYTES <= mod.size() ? mod.substr(at, BAR_BYTES) : std::string();
}

// Whether any cell of the module's used patterns sets speed or tempo.
static bool has_tempo_change(const std::string &mod, int orders)
{
   for (int o = 0; o < orders; o++)
      for (int bar = 0; bar < BARS; bar++) {
         std::string b = bar_bytes(mod, o, bar);
         for (size_t cell = 0; cell + 3 < b.size(); cell += 4)
            if ((b[cell + 2] & 0x0F) == 0x0F)
               return true;
      }
   return false;
}

// The lowest note struck on the first row of each bar of an order position
// (the bass's root, under the drums), as Amiga periods: its progression.
static std::vector<int> roots(const std::string &mod, int order)
{
   std::vector<int> out;
   for (int bar = 0; bar < BARS; bar++) {
      std::string b = bar_bytes(mod, order, bar);
      int lowest = 0;
      for (size_t cell = 0; cell + 3 < b.size() && cell < 16; cell += 4)
         lowest = std::max(lowest, ((b[cell] & 0x0F) << 8) | (unsigned char)b[cell + 1]);
      out.push_back(lowest);
   }
   return out;
}

// Reads the module at path; false when it is too short to hold its song.
bool read_music_form(const char *path, MUSIC_FORM &form)
{
   std::ifstream in(path, std::ios::binary);
   std::string mod((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
   if (mod.size() < size_t(PATTERNS_AT))
      return false;
   form.signature = mod.substr(SIGNATURE_AT, 4);
   form.orders = (unsigned char)mod[ORDERS_AT];
   form.restart = (unsigned char)mod[RESTART_AT];
   if (form.restart >= form.orders)
      form.restart = 0;
   form.tempo_changes = has_tempo_change(mod, form.orders);
   form.bar_seconds = 16 * ROW_SECONDS;
   form.order_seconds = 64 * ROW_SECONDS;
   std::map<std::string, int> in_loop;
   for (int o = form.restart; o < form.orders; o++)
      for (int bar = 0; bar < BARS; bar++)
         in_loop[bar_bytes(mod, o, bar)]++;
   form.loop_bars = (form.orders - form.restart) * BARS;
   form.unique_loop_bars = 0;
   for (const auto &entry : in_loop)
      form.unique_loop_bars += entry.second == 1;
   std::set<std::vector<int>> progressions;
   for (int o = form.restart; o < form.orders; o++)
      progressions.insert(roots(mod, o));
   form.progressions = int(progressions.size());
   // Playback order: the whole song, then the loop once more.
   std::map<std::string, bool> heard;
   int index = 0;
   for (int pass = 0; pass < 2; pass++)
      for (int o = pass ? form.restart : 0; o < form.orders; o++)
         for (int bar = 0; bar < BARS; bar++, index++) {
            std::string b = bar_bytes(mod, o, bar);
            if (heard[b]) {
               form.first_repeat = index * form.bar_seconds;
               return true;
            }
            heard[b] = true;
         }
   return true;
}
