/* The sound's mixer on the audio thread: Allegro's own mixer.c, built with
 * this file into a module of its own (kx52_mixer.wasm) that the page's
 * player (src/web_player.js) runs in the audio worklet. The game's digital
 * driver (src/wdigi.c) forwards every voice call as a record
 * (src/wvoice.h); web_mixer_call does to the voice what Allegro's sound.c
 * does before it calls a driver, then calls the mixer as the driver of a
 * sound card would. Each sample's data comes once, the first time a voice
 * takes it; an audio stream's sample comes again a filled range at a time.
 */
#include <stdlib.h>
#include <emscripten.h>

#include "allegro.h"
#include "allegro/internal/aintern.h"
#include "wvoice.h"

#define MAX_SAMPLES 64
#define MAX_RANGES 8

PHYS_VOICE _phys_voice[DIGI_VOICES];
int _sound_hq = 2;

/* A sample's data here, by the game's id for it (its address there). */
typedef struct {
   int id, size;
   void *data;
} MIXER_SAMPLE;

/* A range of a streamed sample that the game filled: fresh until the voice
 * playing it has left it. */
typedef struct {
   void *data;
   int start, end;   /* bytes */
   int fresh;
} FILLED_RANGE;

static MIXER_SAMPLE samples[MAX_SAMPLES];
static int sample_count;
static FILLED_RANGE ranges[MAX_RANGES];
static int range_count;
static SAMPLE voice_sample[MIXER_MAX_SFX];   /* what each voice took, for its frame size */
static FILLED_RANGE *voice_range[MIXER_MAX_SFX];   /* the range each voice played last */
static int voices, frames, underruns;
static short *output;

void *_al_malloc(size_t size)
{
   return malloc(size);
}

void _al_free(void *p)
{
   free(p);
}

/* Opens the mixer for VOICE_COUNT voices, mixing FRAME_COUNT stereo 16-bit
 * frames at FREQ Hz at a time with QUALITY (_sound_hq); returns where it
 * mixes them, or NULL. */
EMSCRIPTEN_KEEPALIVE short *web_mixer_open(int voice_count, int freq, int frame_count, int quality)
{
   voices = voice_count;
   frames = frame_count;
   _sound_hq = quality;
   output = malloc(frames * 2 * sizeof(short));
   if (!output || _mixer_init(frames * 2, freq, TRUE, TRUE, &voices) != 0)
      return NULL;
   return output;
}

/* Returns where the data of the sample the game knows as ID, SIZE bytes,
 * goes: a new buffer the first time, or when its size changed. */
EMSCRIPTEN_KEEPALIVE void *web_mixer_sample(int id, int size)
{
   int k;
   for (k = 0; k < sample_count; k++)
      if (samples[k].id == id)
         break;
   if (k == sample_count) {
      if (sample_count == MAX_SAMPLES)
         return NULL;
      sample_count++;
      samples[k].id = id;
      samples[k].data = NULL;
   }
   if (!samples[k].data || samples[k].size != size) {
      free(samples[k].data);
      samples[k].data = malloc(size);
      samples[k].size = size;
   }
   return samples[k].data;
}

static void *sample_data(int id)
{
   int k;
   for (k = 0; k < sample_count; k++)
      if (samples[k].id == id)
         return samples[k].data;
   return NULL;
}

/* Marks bytes START to END of sample ID filled (an audio stream's part). */
EMSCRIPTEN_KEEPALIVE void web_mixer_filled(int id, int start, int end)
{
   void *data = sample_data(id);
   int k;
   for (k = 0; k < range_count; k++)
      if (ranges[k].data == data && ranges[k].start == start && ranges[k].end == end)
         break;
   if (k == range_count) {
      if (range_count == MAX_RANGES)
         return;
      range_count++;
   }
   ranges[k] = (FILLED_RANGE){ data, start, end, TRUE };
}

/* Takes on voice V what sound.c's allocation sets before the driver's
 * init_voice, from the record R. */
static void init_voice(int v, const int *r)
{
   SAMPLE *spl = &voice_sample[v];
   spl->bits = r[4];
   spl->stereo = r[5];
   spl->len = r[6];
   spl->loop_start = r[7];
   spl->loop_end = r[8];
   spl->freq = r[9];
   spl->data = sample_data(r[3]);
   _phys_voice[v].playmode = 0;
   _phys_voice[v].freq = r[9] << 12;
   _phys_voice[v].vol = r[10] << 12;
   _phys_voice[v].pan = r[11] << 12;
   _phys_voice[v].dvol = _phys_voice[v].dpan = _phys_voice[v].dfreq = 0;
   voice_range[v] = NULL;
   if (spl->data)
      _mixer_init_voice(v, spl);
}

/* Applies the voice call at R (VOICE_CALL_INTS ints). */
EMSCRIPTEN_KEEPALIVE void web_mixer_call(const int *r)
{
   int v = r[2], a = r[3], b = r[4];
   PHYS_VOICE *pv = &_phys_voice[v];
   if (r[1] == VOICE_SCALE) {
      set_volume_per_voice(a);
      return;
   }
   if (v < 0 || v >= voices)
      return;
   switch (r[1]) {
      case VOICE_INIT: init_voice(v, r); break;
      case VOICE_RELEASE: _mixer_release_voice(v); break;
      case VOICE_START: _mixer_start_voice(v); break;
      case VOICE_STOP: _mixer_stop_voice(v); break;
      case VOICE_LOOP: pv->playmode = a; _mixer_loop_voice(v, a); break;
      case VOICE_SET_POSITION: _mixer_set_position(v, a); break;
      case VOICE_SET_VOLUME: pv->vol = a << 12; pv->dvol = 0; _mixer_set_volume(v, a); break;
      case VOICE_RAMP_VOLUME: _mixer_ramp_volume(v, a, b); break;
      case VOICE_STOP_RAMP: _mixer_stop_volume_ramp(v); break;
      case VOICE_SET_FREQUENCY: pv->freq = a << 12; pv->dfreq = 0; _mixer_set_frequency(v, a); break;
      case VOICE_SWEEP_FREQUENCY: _mixer_sweep_frequency(v, a, b); break;
      case VOICE_STOP_SWEEP: _mixer_stop_frequency_sweep(v); break;
      case VOICE_SET_PAN: pv->pan = a << 12; pv->dpan = 0; _mixer_set_pan(v, a); break;
      case VOICE_SWEEP_PAN: _mixer_sweep_pan(v, a, b); break;
      case VOICE_STOP_PAN_SWEEP: _mixer_stop_pan_sweep(v); break;
   }
}

/* Counts an underrun when voice V, playing a streamed sample, has come into
 * a range the game has not filled since the voice last played it. */
static void check_stream(int v)
{
   const SAMPLE *spl = &voice_sample[v];
   int pos = _mixer_get_position(v), at, k;
   FILLED_RANGE *in = NULL;
   int streamed = FALSE;
   if (pos < 0)
      return;
   at = pos * (spl->bits / 8) * (spl->stereo ? 2 : 1);
   for (k = 0; k < range_count; k++) {
      if (ranges[k].data != spl->data)
         continue;
      streamed = TRUE;
      if (at >= ranges[k].start && at < ranges[k].end)
         in = &ranges[k];
   }
   if (!streamed || in == voice_range[v])
      return;
   if (voice_range[v])
      voice_range[v]->fresh = FALSE;
   if (!in || !in->fresh)
      underruns++;
   voice_range[v] = in;
}

/* Mixes the next frames into the output, signed, left and right
 * interleaved, and follows the streamed voices. */
EMSCRIPTEN_KEEPALIVE void web_mixer_render(void)
{
   int v;
   _mix_some_samples((uintptr_t)output, 0, TRUE);
   for (v = 0; v < voices; v++)
      check_stream(v);
}

/* Voice V's position in frames, -1 when it is not playing. */
EMSCRIPTEN_KEEPALIVE int web_mixer_position(int v)
{
   return _mixer_get_position(v);
}

/* The renders that came into a streamed range the game had not refilled. */
EMSCRIPTEN_KEEPALIVE int web_mixer_underruns(void)
{
   return underruns;
}
