// Headless Allegro, the scratch file and the state reset for the fuzzers.
#include "support.h"

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "clear_game.h"
#include "state/game_state.h"

static char scratch_path[64];

// Removes the scratch file when the process ends.
static void remove_scratch_file(void)
{
   if (scratch_path[0])
      unlink(scratch_path);
}

void install_headless_allegro(void)
{
   static bool installed = false;
   if (installed)
      return;
   if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0) {
      fprintf(stderr, "fuzz: install_allegro failed\n");
      abort();
   }
   set_color_depth(32);
   dumb_register_packfiles();
   installed = true;
}

// Makes the scratch file once; every input of the run reuses it.
static void make_scratch_file(void)
{
   snprintf(scratch_path, sizeof scratch_path, "/tmp/kx52-fuzz-XXXXXX");
   int fd = mkstemp(scratch_path);
   if (fd < 0) {
      perror("fuzz: mkstemp");
      abort();
   }
   close(fd);
   atexit(remove_scratch_file);
}

const char *write_input_file(const uint8_t *data, size_t size)
{
   if (!scratch_path[0])
      make_scratch_file();
   FILE *f = fopen(scratch_path, "wb");
   if (!f || fwrite(data, 1, size, f) != size || fclose(f) != 0) {
      perror("fuzz: writing the scratch file");
      abort();
   }
   return scratch_path;
}

void reset_game_state(void)
{
   clear_game_state();
}
