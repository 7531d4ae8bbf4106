/* The browser's digital sound driver. Allegro's own mixer runs on the audio
 * thread (mixer/wmixer.c, in the page's audio worklet) and mixes each of
 * the browser's calls for sound itself; this driver forwards every voice
 * call to it as a record (wvoice.h), each sample's data the first time a
 * voice takes it, and an audio stream's sample a filled range at a time,
 * when stream.c unlocks it. The voices' positions, which stream.c and the
 * voices' reuse read, come back from the mixer; a call the mixer has not
 * yet applied keeps the position it set here. Before the page's first key
 * press or click the browser plays nothing: the calls wait, and the music
 * at its start.
 */
#include <emscripten.h>

#include "aintweb.h"
#include "wvoice.h"

#define MIX_RATE 44100
#define MIX_FRAMES 128   /* one render of Web Audio */

/* What the driver knows of a voice: its sample, and its position as the
 * last call here set it or the mixer last told it. */
typedef struct {
   const SAMPLE *sample;
   int playing, pos;
   unsigned int seq;   /* the last call made on it */
} WEB_VOICE;

static WEB_VOICE voice[MIXER_MAX_SFX];
static int reported_pos[MIXER_MAX_SFX];   /* written by the mixer's reports */
static int call[VOICE_CALL_INTS];
static unsigned int call_seq;
static int locked_voice = -1, locked_start, locked_end;
static int sound_ready;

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
   digi_web.voices = MIN(voices, MIXER_MAX_SFX);
   if ((_sound_hq < 0) || (_sound_hq > 2))
      _sound_hq = 2;
   _sound_bits = 16;
   _sound_stereo = TRUE;
   _sound_freq = MIX_RATE;
   if (web_audio_open(MIX_RATE, MIX_FRAMES, digi_web.voices, _sound_hq, reported_pos) != 0) {
      ustrzcpy(allegro_error, ALLEGRO_ERROR_SIZE, get_config_text("Web Audio is not available"));
      return -1;
   }
   sound_ready = TRUE;
   return 0;
}

static void web_digi_exit(int input)
{
   if (input || !sound_ready)
      return;
   web_audio_close();
   sound_ready = FALSE;
}

/* The frames mixed at a time, which audio streams size their buffers by. */
static int web_digi_buffer_size(void)
{
   return MIX_FRAMES;
}

/* Sends the call OP on voice V with the arguments A and B. */
static void send_call(int op, int v, int a, int b)
{
   call[0] = (int)++call_seq;
   call[1] = op;
   call[2] = v;
   call[3] = a;
   call[4] = b;
   if (v >= 0 && v < MIXER_MAX_SFX)
      voice[v].seq = call_seq;
   web_audio_call(call);
}

/* The sample's bytes: frames by channels by bytes a value. */
static int sample_bytes(const SAMPLE *spl)
{
   return spl->len * (spl->stereo ? 2 : 1) * (spl->bits == 8 ? 1 : 2);
}

static void web_digi_init_voice(int v, const SAMPLE *spl)
{
   voice[v].sample = spl;
   voice[v].playing = FALSE;
   voice[v].pos = 0;
   web_audio_sample((int)(uintptr_t)spl, spl->data, sample_bytes(spl));
   call[3] = (int)(uintptr_t)spl;
   call[4] = spl->bits;
   call[5] = spl->stereo;
   call[6] = (int)spl->len;
   call[7] = (int)spl->loop_start;
   call[8] = (int)spl->loop_end;
   call[9] = _phys_voice[v].freq >> 12;
   call[10] = _phys_voice[v].vol >> 12;
   call[11] = _phys_voice[v].pan >> 12;
   call[0] = (int)++call_seq;
   call[1] = VOICE_INIT;
   call[2] = v;
   voice[v].seq = call_seq;
   web_audio_call(call);
}

static void web_digi_release_voice(int v)
{
   voice[v].playing = FALSE;
   voice[v].sample = NULL;
   send_call(VOICE_RELEASE, v, 0, 0);
}

static void web_digi_start_voice(int v)
{
   if (voice[v].sample && voice[v].pos >= (int)voice[v].sample->len)
      voice[v].pos = 0;
   voice[v].playing = TRUE;
   send_call(VOICE_START, v, 0, 0);
}

static void web_digi_stop_voice(int v)
{
   voice[v].playing = FALSE;
   send_call(VOICE_STOP, v, 0, 0);
}

static void web_digi_loop_voice(int v, int playmode)
{
   send_call(VOICE_LOOP, v, playmode, 0);
}

static int web_digi_get_position(int v)
{
   if (!voice[v].playing || !voice[v].sample || voice[v].pos >= (int)voice[v].sample->len)
      return -1;
   return voice[v].pos;
}

static void web_digi_set_position(int v, int position)
{
   voice[v].pos = MAX(position, 0);
   if (voice[v].sample && voice[v].pos >= (int)voice[v].sample->len)
      voice[v].playing = FALSE;
   send_call(VOICE_SET_POSITION, v, position, 0);
}

/* The volume, frequency and pan as sound.c last set them: a ramp or a
 * sweep runs on the audio thread alone. */
static int web_digi_get_volume(int v)
{
   return _phys_voice[v].vol >> 12;
}

static void web_digi_set_volume(int v, int volume)
{
   send_call(VOICE_SET_VOLUME, v, volume, 0);
}

static void web_digi_ramp_volume(int v, int time, int endvol)
{
   send_call(VOICE_RAMP_VOLUME, v, time, endvol);
}

static void web_digi_stop_volume_ramp(int v)
{
   send_call(VOICE_STOP_RAMP, v, 0, 0);
}

static int web_digi_get_frequency(int v)
{
   return _phys_voice[v].freq >> 12;
}

static void web_digi_set_frequency(int v, int frequency)
{
   send_call(VOICE_SET_FREQUENCY, v, frequency, 0);
}

static void web_digi_sweep_frequency(int v, int time, int endfreq)
{
   send_call(VOICE_SWEEP_FREQUENCY, v, time, endfreq);
}

static void web_digi_stop_frequency_sweep(int v)
{
   send_call(VOICE_STOP_SWEEP, v, 0, 0);
}

static int web_digi_get_pan(int v)
{
   return _phys_voice[v].pan >> 12;
}

static void web_digi_set_pan(int v, int pan)
{
   send_call(VOICE_SET_PAN, v, pan, 0);
}

static void web_digi_sweep_pan(int v, int time, int endpan)
{
   send_call(VOICE_SWEEP_PAN, v, time, endpan);
}

static void web_digi_stop_pan_sweep(int v)
{
   send_call(VOICE_STOP_PAN_SWEEP, v, 0, 0);
}

/* An audio stream fills frames START to END of its voice's sample here,
 * where stream.c writes when this returns NULL. */
static void *web_digi_lock_voice(int v, int start, int end)
{
   locked_voice = v;
   locked_start = start;
   locked_end = end;
   return NULL;
}

/* Sends the range the stream has filled. */
static void web_digi_unlock_voice(int v)
{
   const SAMPLE *spl = voice[v].sample;
   int frame = spl ? sample_bytes(spl) / (int)spl->len : 0;
   if (v == locked_voice && spl)
      web_audio_fill((int)(uintptr_t)spl, (const char *)spl->data + locked_start * frame,
                     locked_start * frame, (locked_end - locked_start) * frame);
   locked_voice = -1;
}

/* Takes the positions the mixer reported after applying call SEQ: a voice
 * called since keeps what the call set. */
EMSCRIPTEN_KEEPALIVE void web_digi_report(int seq)
{
   int v;
   for (v = 0; v < digi_web.voices; v++) {
      if ((int)(voice[v].seq - (unsigned int)seq) > 0)
         continue;
      voice[v].playing = reported_pos[v] >= 0;
      if (voice[v].playing)
         voice[v].pos = reported_pos[v];
   }
}

/* The mixer's settings that games set: they apply on the audio thread. */
void set_volume_per_voice(int scale)
{
   send_call(VOICE_SCALE, -1, scale, 0);
}

void set_mixer_quality(int quality)
{
   _sound_hq = quality;
}

int get_mixer_quality(void)
{
   return _sound_hq;
}

int get_mixer_frequency(void)
{
   return MIX_RATE;
}

int get_mixer_bits(void)
{
   return 16;
}

int get_mixer_channels(void)
{
   return 2;
}

int get_mixer_voices(void)
{
   return digi_web.voices;
}

int get_mixer_buffer_length(void)
{
   return MIX_FRAMES;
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
   web_digi_lock_voice,
   web_digi_unlock_voice,
   web_digi_buffer_size,
   web_digi_init_voice,
   web_digi_release_voice,
   web_digi_start_voice,
   web_digi_stop_voice,
   web_digi_loop_voice,
   web_digi_get_position,
   web_digi_set_position,
   web_digi_get_volume,
   web_digi_set_volume,
   web_digi_ramp_volume,
   web_digi_stop_volume_ramp,
   web_digi_get_frequency,
   web_digi_set_frequency,
   web_digi_sweep_frequency,
   web_digi_stop_frequency_sweep,
   web_digi_get_pan,
   web_digi_set_pan,
   web_digi_sweep_pan,
   web_digi_stop_pan_sweep,
   NULL, NULL, NULL,   /* set_echo, set_tremolo, set_vibrato: the mixer has none */
   0, 0,          /* rec_cap_bits, rec_cap_stereo */
   NULL, NULL, NULL, NULL, NULL, NULL   /* recording */
};
