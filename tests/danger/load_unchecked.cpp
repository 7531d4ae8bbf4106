// Loads a file with the library's own loader, without the game's structure
// check, and uses it as the game would: a module is rendered for a few
// seconds of music, a datafile has every byte of every sample read. The
// tests run it, under valgrind or alone, on the files a check refuses, to
// show what that file does to the library: a crash, a hang, or a read or
// write out of bounds.
//   load_unchecked mod FILE   (DUMB's MOD reader, as the game calls it)
//   load_unchecked dat FILE   (Allegro's load_datafile)
//   load_unchecked play FILE  (load_datafile, then every sample played
//                              through Allegro's mixer: needs a display
//                              and a sound device)
// Exit status: 0 when the library loaded the file, 2 when it refused it,
// 3 when "play" found no sound device.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <aldumb.h>
#include <allegro.h>

constexpr int RATE = 22050;             // the game's music rate, in mono
constexpr long BUFFER_SAMPLES = 4096;   // the game's refill size
constexpr int RENDER_BUFFERS = 16;      // about three seconds

// Renders the module from its start as the game's player does; 0 when
// DUMB refused it.
static int use_module(const char *path)
{
   DUH *duh = dumb_load_mod_quick(path);
   if (!duh)
      return 2;
   DUH_SIGRENDERER *renderer = duh_start_sigrenderer(duh, 0, 1, 0);
   static short buffer[BUFFER_SAMPLES];
   for (int k = 0; renderer && k < RENDER_BUFFERS; k++)
      duh_render(renderer, 16, 0, 1.0f, 65536.0f / RATE, BUFFER_SAMPLES, buffer);
   duh_end_sigrenderer(renderer);
   unload_duh(duh);
   return 0;
}

// Reads every byte of every sample Allegro loaded, as the mixer would; 0
// when Allegro loaded the file.
static int use_datafile(const char *path)
{
   DATAFILE *data = load_datafile(path);
   if (!data)
      return 2;
   volatile unsigned sum = 0;
   for (const DATAFILE *object = data; object->type != DAT_END; object++) {
      if (object->type != DAT_SAMPLE)
         continue;
      const SAMPLE *sample = (const SAMPLE *)object->dat;
      size_t bytes = (size_t)sample->len * (sample->stereo ? 2 : 1) * (sample->bits == 8 ? 1 : 2);
      for (size_t k = 0; k < bytes; k++)
         sum += ((const unsigned char *)sample->data)[k];
   }
   unload_datafile(data);
   return 0;
}

// Plays every sample of the datafile once through the mixer, as the game
// starts its effects, and lets them sound to their end.
static int play_datafile(const char *path)
{
   if (allegro_init() != 0 || install_timer() != 0)
      return 70;
   if (install_sound(DIGI_AUTODETECT, MIDI_NONE, NULL) != 0)
      return 3;
   DATAFILE *data = load_datafile(path);
   if (!data)
      return 2;
   for (const DATAFILE *object = data; object->type != DAT_END; object++)
      if (object->type == DAT_SAMPLE)
         play_sample((const SAMPLE *)object->dat, 255, 128, 1000, 0);
   rest(500);
   remove_sound();
   return 0;
}

int main(int argc, char **argv)
{
   if (argc == 3 && strcmp(argv[1], "play") == 0)
      return play_datafile(argv[2]);
   if (argc != 3 || (strcmp(argv[1], "mod") != 0 && strcmp(argv[1], "dat") != 0)) {
      fprintf(stderr, "usage: load_unchecked mod|dat|play FILE\n");
      return 64;
   }
   if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0)
      return 70;
   dumb_register_packfiles();
   return strcmp(argv[1], "mod") == 0 ? use_module(argv[2]) : use_datafile(argv[2]);
}
