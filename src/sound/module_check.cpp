// Looks at a module's format tag before DUMB 0.9.3's MOD reader sees the
// file. That reader takes any file: it refuses a short or inconsistent one
// cleanly, reads an unknown tag as the old untagged 15-sample layout, and
// clamps what it plays. The one tag it cannot take is "FLT8": for it the
// reader halves the order entries through a pointer it has not set yet, and
// crashes.
#include "sound/module_check.h"

#include <cstdio>
#include <cstring>

static constexpr long MOD_TAG_AT = 1080;   // after title, 31 samples, orders
static constexpr char CRASHING_TAG[] = "FLT8";

int check_module_file(const char *path)
{
   if (!path)
      return 0;
   FILE *f = std::fopen(path, "rb");
   if (!f)
      return 0;
   char tag[4] = {0, 0, 0, 0};
   bool tagged = std::fseek(f, MOD_TAG_AT, SEEK_SET) == 0 && std::fread(tag, 1, 4, f) == 4;
   std::fclose(f);
   return tagged && std::memcmp(tag, CRASHING_TAG, 4) == 0 ? 0 : 1;
}
