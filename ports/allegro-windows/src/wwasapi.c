/* Allegro's digital sound through WASAPI's shared mode: Allegro's own
 * software mixer (as the DirectSound mixing driver uses it) fills an
 * event-driven stream of the default output a few of the device's periods
 * long, one period mixed at a time, in the device's own mix format.
 *
 * DirectSound keeps its sound far ahead of the device: Wine's mixes up to
 * three 20 ms fragments ahead into its own stream, and Allegro's mixing
 * driver writes its buffer well ahead of DirectSound's write cursor, so a
 * sound started now was heard some 100 ms later. Here a mixed period
 * waits behind at most WASAPI_PERIODS - 1 others.
 *
 * The stream's length is [sound] wasapi_periods of allegro.cfg, in the
 * device's periods (10 ms in shared mode), 3 when unset. Where no such
 * stream can be opened (before Vista, no output, a mix format that is not
 * float or 16 to 32-bit integers) detection fails, and Allegro goes on to
 * its DirectSound drivers.
 */
#define COBJMACROS

#include "allegro.h"
#include "allegro/internal/aintern.h"
#include "allegro/platform/aintwin.h"

#ifndef SCAN_DEPEND
#include <audioclient.h>
#include <mmdeviceapi.h>
#include <string.h>
#endif

#define WASAPI_PERIODS 3
/* The wait for an event that never comes (a stream that has stopped):
 * the thread looks again at whether it is asked to end. */
#define WASAPI_WAIT_MS 200

/* The interfaces by their identifiers, here so that no import library
 * has to carry them. */
static const GUID wasapi_clsid_enumerator =
   {0xbcde0395, 0xe52f, 0x467c, {0x8e, 0x3d, 0xc4, 0x57, 0x92, 0x91, 0x69, 0x2e}};
static const GUID wasapi_iid_enumerator =
   {0xa95664d2, 0x9614, 0x4f35, {0xa7, 0x46, 0xde, 0x8d, 0xb6, 0x36, 0x17, 0xe6}};
static const GUID wasapi_iid_client =
   {0x1cb9ad4c, 0xdbfa, 0x4c32, {0xb1, 0x78, 0xc2, 0xf5, 0x68, 0xa7, 0x03, 0xb2}};
static const GUID wasapi_iid_render =
   {0xf294acfc, 0x3146, 0x4483, {0xa7, 0xbf, 0xad, 0xdc, 0xa7, 0xc2, 0x60, 0xe2}};
static const GUID wasapi_subtype_float =
   {0x00000003, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};
static const GUID wasapi_subtype_pcm =
   {0x00000001, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

/* One open stream and the layout of its frames. */
typedef struct WASAPI_STREAM {
   IAudioClient *client;
   IAudioRenderClient *render;
   HANDLE wake;            /* set by WASAPI once a period has played */
   int rate;
   int channels;
   int sample_bytes;       /* bytes of one channel's sample */
   int is_float;
   int period_frames;      /* the device's period: frames mixed at a time */
   int queue_frames;       /* the most frames kept queued */
} WASAPI_STREAM;

static WASAPI_STREAM stream;
static short *mix_block;
static HANDLE mix_thread;
static volatile LONG quitting;
static char wasapi_desc[128];

static int wasapi_detect(int input);
static int wasapi_init(int input, int voices);
static void wasapi_exit(int input);
static int wasapi_buffer_size(void);

DIGI_DRIVER digi_wasapi = {
   DIGI_WASAPI,
   empty_string,
   empty_string,
   "WASAPI",
   0,             /* voices */
   0,             /* basevoice */
   MIXER_MAX_SFX, /* max_voices */
   MIXER_DEF_SFX, /* def_voices */
   wasapi_detect,
   wasapi_init,
   wasapi_exit,
   NULL,          /* set_mixer_volume */
   NULL,          /* get_mixer_volume */
   NULL, NULL,    /* lock_voice, unlock_voice */
   wasapi_buffer_size,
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

/* The stream's length in periods: the player's allegro.cfg, else 3. */
static int wasapi_periods(void)
{
   char tmp1[64], tmp2[64];
   int periods = get_config_int(uconvert_ascii("sound", tmp1),
                                uconvert_ascii("wasapi_periods", tmp2), WASAPI_PERIODS);
   return periods >= 2 ? periods : WASAPI_PERIODS;
}

/* Reads the layout of the device's mix format into s; FALSE when the mixer
 * cannot be converted to it. */
static int read_mix_format(WASAPI_STREAM *s, const WAVEFORMATEX *format)
{
   const GUID *subtype = NULL;
   int bits = format->wBitsPerSample;

   if (format->wFormatTag == WAVE_FORMAT_EXTENSIBLE)
      subtype = &((const WAVEFORMATEXTENSIBLE *)format)->SubFormat;
   s->is_float = (format->wFormatTag == WAVE_FORMAT_IEEE_FLOAT) ||
                 (subtype && IsEqualGUID(subtype, &wasapi_subtype_float));
   if (!s->is_float && format->wFormatTag != WAVE_FORMAT_PCM &&
       !(subtype && IsEqualGUID(subtype, &wasapi_subtype_pcm)))
      return FALSE;
   if (s->is_float ? bits != 32 : (bits < 16 || bits > 32 || bits % 8))
      return FALSE;
   if (format->nChannels < 1 || format->nBlockAlign != format->nChannels * bits / 8)
      return FALSE;
   s->rate = format->nSamplesPerSec;
   s->channels = format->nChannels;
   s->sample_bytes = bits / 8;
   return TRUE;
}

/* Releases what open_stream made of s. */
static void close_stream(WASAPI_STREAM *s)
{
   if (s->render)
      IAudioRenderClient_Release(s->render);
   if (s->client) {
      IAudioClient_Stop(s->client);
      IAudioClient_Release(s->client);
   }
   if (s->wake)
      CloseHandle(s->wake);
   memset(s, 0, sizeof(*s));
}

/* Opens an event-driven shared stream of the default output, in its own
 * mix format, PERIODS of its periods long, not yet started; FALSE, with
 * nothing left open, when any step fails. */
static int open_stream(WASAPI_STREAM *s, int periods)
{
   IMMDeviceEnumerator *enumerator = NULL;
   IMMDevice *device = NULL;
   WAVEFORMATEX *format = NULL;
   REFERENCE_TIME period = 0, shortest;
   UINT32 buffer_frames = 0;
   int ok = FALSE;

   memset(s, 0, sizeof(*s));
   if (FAILED(CoCreateInstance(&wasapi_clsid_enumerator, NULL, CLSCTX_ALL,
                               &wasapi_iid_enumerator, (void **)&enumerator)))
      return FALSE;
   if (FAILED(IMMDeviceEnumerator_GetDefaultAudioEndpoint(enumerator, eRender, eConsole, &device)))
      goto done;
   if (FAILED(IMMDevice_Activate(device, &wasapi_iid_client, CLSCTX_ALL, NULL,
                                 (void **)&s->client)))
      goto done;
   if (FAILED(IAudioClient_GetMixFormat(s->client, &format)) || !read_mix_format(s, format))
      goto done;
   if (FAILED(IAudioClient_GetDevicePeriod(s->client, &period, &shortest)) || period <= 0)
      goto done;
   if (FAILED(IAudioClient_Initialize(s->client, AUDCLNT_SHAREMODE_SHARED,
                                      AUDCLNT_STREAMFLAGS_EVENTCALLBACK, periods * period, 0,
                                      format, NULL)))
      goto done;
   if (FAILED(IAudioClient_GetBufferSize(s->client, &buffer_frames)))
      goto done;
   /* REFERENCE_TIME counts 100 ns. */
   s->period_frames = (int)((period * s->rate + 5000000) / 10000000);
   s->queue_frames = MIN((int)buffer_frames, periods * s->period_frames);
   if (s->period_frames <= 0 || s->queue_frames < s->period_frames)
      goto done;
   s->wake = CreateEvent(NULL, FALSE, FALSE, NULL);
   if (!s->wake || FAILED(IAudioClient_SetEventHandle(s->client, s->wake)))
      goto done;
   if (FAILED(IAudioClient_GetService(s->client, &wasapi_iid_render, (void **)&s->render)))
      goto done;
   ok = TRUE;

 done:
   if (format)
      CoTaskMemFree(format);
   if (device)
      IMMDevice_Release(device);
   IMMDeviceEnumerator_Release(enumerator);
   if (!ok)
      close_stream(s);
   return ok;
}

/* Writes FRAMES mixed stereo frames of mix_block into OUT in the stream's
 * format: left and right on its first two channels, silence on the
 * others, both halves on a mono device. Integers keep the mixer's 16 bits
 * at the top of their sample. */
static void convert_block(const WASAPI_STREAM *s, unsigned char *out, int frames)
{
   int i, c;

   for (i = 0; i < frames; i++) {
      int left = mix_block[i * 2], right = mix_block[i * 2 + 1];
      for (c = 0; c < s->channels; c++) {
         int value = s->channels == 1 ? (left + right) / 2 : c == 0 ? left : c == 1 ? right : 0;
         if (s->is_float) {
            float f = value / 32768.0f;
            memcpy(out, &f, sizeof(f));
         }
         else {
            memset(out, 0, s->sample_bytes - 2);
            out[s->sample_bytes - 2] = value & 0xFF;
            out[s->sample_bytes - 1] = (value >> 8) & 0xFF;
         }
         out += s->sample_bytes;
      }
   }
}

/* Whether the sound holds still: the window in the background under a
 * switch mode that pauses the program, as the DirectSound mixer does. */
static int sound_paused(void)
{
   int mode = get_display_switch_mode();
   return !_win_app_foreground && (mode == SWITCH_PAUSE || mode == SWITCH_AMNESIA);
}

/* Tops the stream up to its queue, a period at a time: mixed, or silence
 * while the sound is paused. */
static void fill_stream(void)
{
   UINT32 padding;
   BYTE *data;

   if (FAILED(IAudioClient_GetCurrentPadding(stream.client, &padding)))
      return;
   while ((int)padding + stream.period_frames <= stream.queue_frames) {
      if (FAILED(IAudioRenderClient_GetBuffer(stream.render, stream.period_frames, &data)))
         return;
      if (sound_paused()) {
         IAudioRenderClient_ReleaseBuffer(stream.render, stream.period_frames,
                                          AUDCLNT_BUFFERFLAGS_SILENT);
      }
      else {
         _mix_some_samples((uintptr_t)mix_block, 0, TRUE);
         convert_block(&stream, data, stream.period_frames);
         IAudioRenderClient_ReleaseBuffer(stream.render, stream.period_frames, 0);
      }
      padding += stream.period_frames;
   }
}

/* The mixing thread: fills the stream whenever WASAPI says a period has
 * played, until wasapi_exit asks it to end. */
static DWORD WINAPI mix_loop(LPVOID unused)
{
   (void)unused;
   _win_thread_init();
   SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
   while (!quitting) {
      WaitForSingleObject(stream.wake, WASAPI_WAIT_MS);
      if (!quitting)
         fill_stream();
   }
   _win_thread_exit();
   return 0;
}

/* Allegro's autodetection takes this driver when a stream opens. */
static int wasapi_detect(int input)
{
   WASAPI_STREAM probe;

   if (input)
      return FALSE;
   if (!open_stream(&probe, wasapi_periods()))
      return FALSE;
   close_stream(&probe);
   return TRUE;
}

static int wasapi_init(int input, int voices)
{
   int periods = wasapi_periods();

   if (input) {
      ustrzcpy(allegro_error, ALLEGRO_ERROR_SIZE, get_config_text("Input is not supported"));
      return -1;
   }
   if (!open_stream(&stream, periods)) {
      ustrzcpy(allegro_error, ALLEGRO_ERROR_SIZE, get_config_text("Can not open a WASAPI stream"));
      return -1;
   }
   mix_block = _AL_MALLOC_ATOMIC(stream.period_frames * 2 * sizeof(short));
   digi_driver->voices = voices;
   if (!mix_block || _mixer_init(stream.period_frames * 2, stream.rate, TRUE, TRUE,
                                 &digi_driver->voices) != 0) {
      ustrzcpy(allegro_error, ALLEGRO_ERROR_SIZE, get_config_text("Can not init software mixer"));
      goto fail;
   }
   _sound_bits = 16;
   _sound_stereo = TRUE;
   _sound_freq = stream.rate;
   /* The queue starts full, so the first period plays while the next is
    * mixed. */
   fill_stream();
   quitting = FALSE;
   if (FAILED(IAudioClient_Start(stream.client)))
      goto fail_mixer;
   mix_thread = CreateThread(NULL, 0, mix_loop, NULL, 0, NULL);
   if (!mix_thread)
      goto fail_mixer;
   uszprintf(wasapi_desc, sizeof(wasapi_desc),
             uconvert_ascii("shared, %d Hz, %d channels, %s, %d periods of %d frames", NULL),
             stream.rate, stream.channels, stream.is_float ? "float" : "integer",
             stream.queue_frames / stream.period_frames, stream.period_frames);
   digi_driver->desc = wasapi_desc;
   return 0;

 fail_mixer:
   _mixer_exit();
 fail:
   close_stream(&stream);
   _AL_FREE(mix_block);
   mix_block = NULL;
   return -1;
}

static void wasapi_exit(int input)
{
   if (input || !mix_thread)
      return;
   InterlockedExchange(&quitting, TRUE);
   SetEvent(stream.wake);
   WaitForSingleObject(mix_thread, INFINITE);
   CloseHandle(mix_thread);
   mix_thread = NULL;
   close_stream(&stream);
   _mixer_exit();
   _AL_FREE(mix_block);
   mix_block = NULL;
}

/* The frames mixed at a time, which audio streams size their buffers by. */
static int wasapi_buffer_size(void)
{
   return stream.period_frames;
}
