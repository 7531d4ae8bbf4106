// make_sounds [--packed] OUTPUT_PATH: writes the game's four sound effects
// (sounds/sounds_datafile.cpp synthesises them) as an uncompressed Allegro
// datafile (win, loss, hit, shot); with --packed, as a packed one ("slh!",
// compressed with Allegro's own packfile writer, as its grabber packs
// datafiles).
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <allegro.h>

#include "sounds/sounds_datafile.h"

typedef std::vector<unsigned char> BYTES;

// Writes the datafile through Allegro's packfile writer, packed: the
// writer puts its own packed magic in place of the no-pack magic.
static int write_packed(const char *path, const BYTES &bytes)
{
   if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0)
      return 1;
   PACKFILE *f = pack_fopen(path, F_WRITE_PACKED);
   if (!f)
      return 1;
   long body = (long)bytes.size() - 4;
   long written = pack_fwrite(bytes.data() + 4, body, f);
   return pack_fclose(f) != 0 || written != body;
}

// Writes the datafile's bytes as they are.
static int write_plain(const char *path, const BYTES &bytes)
{
   FILE *f = fopen(path, "wb");
   if (!f)
      return 1;
   size_t written = fwrite(bytes.data(), 1, bytes.size(), f);
   return fclose(f) != 0 || written != bytes.size();
}

int main(int argc, char **argv)
{
   bool packed = argc == 3 && strcmp(argv[1], "--packed") == 0;
   if (argc != 2 && !packed) {
      fprintf(stderr, "usage: make_sounds [--packed] OUTPUT_PATH\n");
      return 2;
   }
   const char *path = argv[argc - 1];
   BYTES bytes = make_sounds_datafile();
   if (packed ? write_packed(path, bytes) : write_plain(path, bytes)) {
      perror(path);
      return 1;
   }
   return 0;
}
