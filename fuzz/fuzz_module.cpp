// Fuzz target: any bytes as "tapeswirl.mod", loaded as the game loads its
// music (our check, then DUMB's quick reader). The module is then run
// through as DUMB's own run-through would, without sound, but only up to a
// bound of music time, so a module whose run-through never ends (pattern
// loops that restart each other) passes through here in bounded time; then
// a few seconds are rendered as the game's player renders them.
#include <cstddef>
#include <cstdint>

#include <allegro.h>
#include <aldumb.h>

#include "sound/music.h"
#include "support.h"

constexpr int RATE = 22050;               // the game's music rate, in mono
constexpr long BUFFER_SAMPLES = 4096;     // the game's refill size
constexpr int RENDER_BUFFERS = 16;        // about three seconds
constexpr long SECOND = 65536;            // DUMB's unit of time
constexpr long RUN_THROUGH_STEP = 30 * SECOND;
constexpr long RUN_THROUGH_LIMIT = 10 * 60 * SECOND;

// Plays the module silently from its start until it ends (its first loop
// back, or speed zero) or until RUN_THROUGH_LIMIT of music has passed.
static void run_through(DUH *duh)
{
   DUH_SIGRENDERER *renderer = duh_start_sigrenderer(duh, 0, 1, 0);
   DUMB_IT_SIGRENDERER *it = duh_get_it_sigrenderer(renderer);
   if (!it)
      return;
   dumb_it_set_loop_callback(it, &dumb_it_callback_terminate, NULL);
   dumb_it_set_xm_speed_zero_callback(it, &dumb_it_callback_terminate, NULL);
   for (long done = 0; done < RUN_THROUGH_LIMIT; done += RUN_THROUGH_STEP)
      if (duh_sigrenderer_generate_samples(renderer, 0, 1.0f, RUN_THROUGH_STEP, NULL) < RUN_THROUGH_STEP)
         break;
   duh_end_sigrenderer(renderer);
}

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
   DUH *duh = load_music(write_input_file(data, size));
   if (!duh)
      return 0;
   run_through(duh);
   render_module(duh);
   unload_duh(duh);
   return 0;
}
