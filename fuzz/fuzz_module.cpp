// Fuzz target: any bytes as "tapeswirl.mod". Our own check of the header
// decides; only a file it passes reaches DUMB's reader, which then loads it,
// makes the initial run-through as the game does and renders a few seconds.
#include <cstddef>
#include <cstdint>

#include <allegro.h>
#include <aldumb.h>

#include "sound/module_check.h"
#include "support.h"

constexpr int RATE = 22050;            // the game's music rate, in mono
constexpr long BUFFER_SAMPLES = 4096;  // the game's refill size
constexpr int RENDER_BUFFERS = 16;     // about three seconds

// Renders the module from its start, buffer by buffer, as the game's
// player would; stops early when the module ends.
static void render_module(DUH *duh)
{
   DUH_SIGRENDERER *renderer = duh_start_sigrenderer(duh, 0, 1, 0);
   if (!renderer)
      return;
   static short buffer[BUFFER_SAMPLES];
   for (int k = 0; k < RENDER_BUFFERS; k++)
      if (duh_render(renderer, 16, 0, 1.0f, 65536.0f / RATE, BUFFER_SAMPLES, buffer) < BUFFER_SAMPLES)
         break;
   duh_end_sigrenderer(renderer);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
   install_headless_allegro();
   const char *path = write_input_file(data, size);
   if (!check_module_file(path))
      return 0;
   DUH *duh = dumb_load_mod(path);
   if (!duh)
      return 0;
   dumb_it_do_initial_runthrough(duh);
   render_module(duh);
   unload_duh(duh);
   return 0;
}
