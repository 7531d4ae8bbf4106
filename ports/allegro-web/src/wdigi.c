/* The browser's digital sound driver: Allegro's own mixer, as the Unix
 * drivers use it, pulled by Web Audio. Each time the page's player asks
 * for a block the module calls web_digi_mix, which mixes MIX_FRAMES stereo
 * 16-bit frames: two renders of Web Audio (5.8 ms), so that the player can
 * keep a short queue topped up a block at a time. Before the page's first
 * key press or click the browser plays nothing, and nothing is mixed: the
 * music waits at its start.
 */
#include <emscripten.h>

#include "aintweb.h"

#define MIX_RATE 44100
#define MIX_FRAMES 256

static short mix_block[MIX_FRAMES * 2];
static int mixer_ready;

static int web_digi_detect(int input)
{
   return input ? FALSE : TRUE;
}

static int web_digi_init(int input, int voices)
{
   if (input) {
      ustrzcpy(allegro_error, ALLEGRO_ERROR_SIZE, get_config_text("Input is not supported"));
      return -1;
   }
   digi_web.voices = voices;
   if (_mixer_init(MIX_FRAMES * 2, MIX_RATE, TRUE, TRUE, &digi_web.voices) != 0) {
      ustrzcpy(allegro_error, ALLEGRO_ERROR_SIZE, get_config_text("Can not init software mixer"));
      return -1;
   }
   _sound_bits = 16;
   _sound_stereo = TRUE;
   _sound_freq = MIX_RATE;
   if (web_audio_open(MIX_RATE, MIX_FRAMES, mix_block) != 0) {
      _mixer_exit();
      ustrzcpy(allegro_error, ALLEGRO_ERROR_SIZE, get_config_text("Web Audio is not available"));
      return -1;
   }
   mixer_ready = TRUE;
   return 0;
}

static void web_digi_exit(int input)
{
   if (input || !mixer_ready)
      return;
   web_audio_close();
   _mixer_exit();
   mixer_ready = FALSE;
}

/* The frames mixed at a time, which audio streams size their buffers by. */
static int web_digi_buffer_size(void)
{
   return MIX_FRAMES;
}

/* Mixes the next block into mix_block, signed, left and right interleaved. */
EMSCRIPTEN_KEEPALIVE void web_digi_mix(void)
{
   if (mixer_ready)
      _mix_some_samples((uintptr_t)mix_block, 0, TRUE);
}

DIGI_DRIVER digi_web = {
   DIGI_WEB,
   empty_string,
   empty_string,
   "Web Audio",
   0,             /* voices */
   0,             /* basevoice */
   MIXER_MAX_SFX, /* max_voices */
   MIXER_DEF_SFX, /* def_voices */
   web_digi_detect,
   web_digi_init,
   web_digi_exit,
   NULL,          /* set_mixer_volume */
   NULL,          /* get_mixer_volume */
   NULL, NULL,    /* lock_voice, unlock_voice */
   web_digi_buffer_size,
   _mixer_init_voice,
   _mixer_release_voice,
   _mixer_start_voice,
   _mixer_stop_voice,
   _mixer_loop_voice,
   _mixer_get_position,
   _mixer_set_position,
   _mixer_get_volume,
   _mixer_set_volume,
   _mixer_ramp_volume,
   _mixer_stop_volume_ramp,
   _mixer_get_frequency,
   _mixer_set_frequency,
   _mixer_sweep_frequency,
   _mixer_stop_frequency_sweep,
   _mixer_get_pan,
   _mixer_set_pan,
   _mixer_sweep_pan,
   _mixer_stop_pan_sweep,
   _mixer_set_echo,
   _mixer_set_tremolo,
   _mixer_set_vibrato,
   0, 0,          /* rec_cap_bits, rec_cap_stereo */
   NULL, NULL, NULL, NULL, NULL, NULL   /* recording */
};
