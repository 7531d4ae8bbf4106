// The game's ALSA digital sound driver: Allegro's own mixer, as Allegro's
// ALSA driver uses it, fed from a thread of the driver's own that waits on
// the PCM's poll descriptors. Each time the device has room for a period,
// the thread mixes a period and writes it at once, and goes on until the
// buffer is full: a sound started meanwhile is in the very next block
// written. Allegro's driver writes one period per 10 ms turn of its
// background thread, the one it mixed on its turn before, so a sound waited
// up to a period more and periods under 441 frames could not be fed.
// It reads the [sound] settings Allegro's driver reads (alsa_device,
// alsa_fragsize, alsa_numfrags) with the same defaults; registered ahead of
// Allegro's driver, which stays in the list behind it (digi_card = ALSA).
#include <allegro.h>
#include <allegro/internal/aintern.h>
#include <allegro/platform/aintunix.h>
#include <alsa/asoundlib.h>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <new>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <vector>

#include "allegro-x11/alsa_digi.h"
#include "state/platform.h"

constexpr int DEFAULT_RATE = 44100;
constexpr int DEFAULT_BUFFER_MS = 100;   // Allegro's driver's defaults
constexpr int DEFAULT_PERIODS = 5;
constexpr int POLL_LIMIT_MS = 100;   // a device whose poll never says ready
constexpr int LOOK_AGAIN_MS = 1;     // a poll that said ready without room

extern DIGI_DRIVER digi_alsa_prompt;

static snd_pcm_t *pcm;
static snd_pcm_uframes_t period;      // frames mixed at a time
static unsigned periods;              // in the device's buffer
static short *block;                  // the period being written
static snd_pcm_uframes_t unwritten;   // frames of block the device has not taken
// No destructors: a process that exits with the feeder running (an X
// error's exit in another thread) must not end it by std::terminate.
static pthread_t feeder;
static std::atomic<bool> stopping;
static int wake_fd = -1;   // wakes the feeder to stop
static char description[256];
std::atomic<unsigned> sound_feeder_turns;

// Whether the device named in the configuration opens.
static int prompt_detect(int input)
{
   if (input)
      return FALSE;
   const char *device = get_config_string("sound", "alsa_device", "default");
   snd_pcm_t *probe;
   if (snd_pcm_open(&probe, device, SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0)
      return FALSE;
   snd_pcm_close(probe);
   return TRUE;
}

// The period and count the player's configuration names, else Allegro's
// driver's defaults: five periods, the smallest power of two that makes
// them 100 ms.
static void configured_buffer(unsigned rate, snd_pcm_uframes_t *frames, unsigned *count)
{
   *count = (unsigned)get_config_int("sound", "alsa_numfrags", DEFAULT_PERIODS);
   *frames = (snd_pcm_uframes_t)get_config_int("sound", "alsa_fragsize", 0);
   if (*frames == 0 && *count > 0) {
      unsigned size = rate * DEFAULT_BUFFER_MS / 1000 / *count;
      for (*frames = 1; *frames < size; *frames <<= 1) {
      }
   }
}

// Sets the format, rate and buffer; the thresholds let the stream start
// once its buffer is full and wake the feeder when a period has room.
static bool set_buffer(unsigned *rate)
{
   snd_pcm_uframes_t frames;
   unsigned count;
   configured_buffer(*rate, &frames, &count);
   snd_pcm_hw_params_t *hw;
   snd_pcm_hw_params_alloca(&hw);
   snd_pcm_uframes_t buffer = 0;
   if (snd_pcm_hw_params_any(pcm, hw) < 0
       || snd_pcm_hw_params_set_access(pcm, hw, SND_PCM_ACCESS_RW_INTERLEAVED) < 0
       || snd_pcm_hw_params_set_format(pcm, hw, SND_PCM_FORMAT_S16) < 0
       || snd_pcm_hw_params_set_channels(pcm, hw, 2) < 0
       || snd_pcm_hw_params_set_rate_near(pcm, hw, rate, nullptr) < 0
       || snd_pcm_hw_params_set_period_size_near(pcm, hw, &frames, nullptr) < 0
       || snd_pcm_hw_params_set_periods_near(pcm, hw, &count, nullptr) < 0
       || snd_pcm_hw_params(pcm, hw) < 0
       || snd_pcm_hw_params_get_period_size(hw, &period, nullptr) < 0
       || snd_pcm_hw_params_get_periods(hw, &periods, nullptr) < 0
       || snd_pcm_hw_params_get_buffer_size(hw, &buffer) < 0)
      return false;
   snd_pcm_sw_params_t *sw;
   snd_pcm_sw_params_alloca(&sw);
   return snd_pcm_sw_params_current(pcm, sw) >= 0
          && snd_pcm_sw_params_set_start_threshold(pcm, sw, buffer) >= 0
          && snd_pcm_sw_params_set_avail_min(pcm, sw, period) >= 0
          && snd_pcm_sw_params(pcm, sw) >= 0;
}

// Writes what is left of the block; false when the device takes no more
// now. An underrun is recovered from, and the block written after it.
static bool write_block(void)
{
   while (unwritten > 0) {
      const short *from = block + (period - unwritten) * 2;
      snd_pcm_sframes_t n = snd_pcm_writei(pcm, from, unwritten);
      if (n == -EAGAIN)
         return false;
      if (n == -EPIPE || n == -ESTRPIPE) {
         if (snd_pcm_prepare(pcm) < 0)
            return false;
         continue;
      }
      if (n < 0)
         return false;
      unwritten -= (snd_pcm_uframes_t)n;
   }
   return true;
}

// Mixes and writes periods while the device has room for one, a buffer's
// worth at most (a device that takes everything at once, ALSA's null, is
// not fed for ever in one turn).
static void fill_device(void)
{
   if (!write_block())
      return;
   for (unsigned n = 0; n < periods; n++) {
      snd_pcm_sframes_t room = snd_pcm_avail_update(pcm);
      if (room == -EPIPE || room == -ESTRPIPE) {
         if (snd_pcm_prepare(pcm) < 0)
            return;
         room = snd_pcm_avail_update(pcm);
      }
      if (room < (snd_pcm_sframes_t)period)
         return;
      _mix_some_samples((uintptr_t)block, 0, TRUE);
      unwritten = period;
      if (!write_block())
         return;
   }
}

// The feeder thread: fills the device, then sleeps until it has room again.
// PipeWire's ALSA plugin keeps its poll descriptor readable while the
// device has no room (its poll says so only through the revents); then the
// feeder looks again a millisecond later, as Allegro's own thread does.
static void *feed(void *)
{
   int count = snd_pcm_poll_descriptors_count(pcm);
   std::vector<pollfd> fds((size_t)(count > 0 ? count : 0) + 1);
   fds[0] = {wake_fd, POLLIN, 0};
   snd_pcm_poll_descriptors(pcm, fds.data() + 1, (unsigned)count);
   while (!stopping) {
      fill_device();
      poll(fds.data(), fds.size(), POLL_LIMIT_MS);
      unsigned short revents = 0;
      snd_pcm_poll_descriptors_revents(pcm, fds.data() + 1, (unsigned)count, &revents);
      if (!(revents & (POLLOUT | POLLERR)))
         poll(fds.data(), 1, LOOK_AGAIN_MS);
      sound_feeder_turns++;
   }
   return nullptr;
}

// Closes the device and its wake, whatever of them is open.
static void close_device(void)
{
   if (pcm)
      snd_pcm_close(pcm);
   pcm = nullptr;
   if (wake_fd >= 0)
      close(wake_fd);
   wake_fd = -1;
}

// Fails the start with Allegro's error text WHY.
static int refuse(const char *why)
{
   close_device();
   ustrzcpy(allegro_error, ALLEGRO_ERROR_SIZE, get_config_text(why));
   return -1;
}

// Opens the device, sets up Allegro's mixer for its periods and starts
// the feeder.
static int prompt_init(int input, int voices)
{
   if (input)
      return refuse("Input is not supported");
   const char *device = get_config_string("sound", "alsa_device", "default");
   if (snd_pcm_open(&pcm, device, SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) {
      pcm = nullptr;
      return refuse("Can not open card/pcm device");
   }
   unsigned rate = _sound_freq > 0 ? (unsigned)_sound_freq : DEFAULT_RATE;
   if (!set_buffer(&rate))
      return refuse("Can not set the sound buffer");
   wake_fd = eventfd(0, EFD_CLOEXEC);
   if (wake_fd < 0)
      return refuse("Can not start the sound thread");
   digi_alsa_prompt.voices = voices;
   if (_mixer_init((int)period * 2, (int)rate, TRUE, TRUE, &digi_alsa_prompt.voices) != 0)
      return refuse("Can not init software mixer");
   _sound_bits = 16;
   _sound_stereo = TRUE;
   _sound_freq = (int)rate;
   block = new (std::nothrow) short[period * 2];
   if (!block) {
      _mixer_exit();
      return refuse("Can not allocate audio buffer");
   }
   unwritten = 0;
   stopping = false;
   // The feeder takes no signal, as Allegro's own thread takes none: a
   // handler that removes the sound (Allegro's own, in a program without
   // the game's) would otherwise wait in the feeder for the feeder to end.
   sigset_t all, before;
   sigfillset(&all);
   pthread_sigmask(SIG_BLOCK, &all, &before);
   int started = pthread_create(&feeder, nullptr, feed, nullptr);
   pthread_sigmask(SIG_SETMASK, &before, nullptr);
   if (started != 0) {
      delete[] block;
      _mixer_exit();
      return refuse("Can not start the sound thread");
   }
   uszprintf(description, sizeof description, "ALSA, device '%s': %u periods of %lu frames", device,
             periods, (unsigned long)period);
   digi_alsa_prompt.desc = description;
   return 0;
}

// Stops the feeder, then closes the device and the mixer.
static void prompt_exit(int input)
{
   if (input || !pcm)
      return;
   stopping = true;
   eventfd_write(wake_fd, 1);   // failing that, the feeder ends within its poll limit
   pthread_join(feeder, nullptr);
   close_device();
   delete[] block;
   block = nullptr;
   _mixer_exit();
}

// The frames mixed at a time, which audio streams size their buffers by.
static int prompt_buffer_size(void)
{
   return (int)period;
}

DIGI_DRIVER digi_alsa_prompt = {
   DIGI_ALSA_PROMPT,
   empty_string,
   empty_string,
   "ALSA, mixed at once",
   0,               // voices
   0,               // basevoice
   MIXER_MAX_SFX,   // max_voices
   MIXER_DEF_SFX,   // def_voices
   prompt_detect,
   prompt_init,
   prompt_exit,
   nullptr,   // set_mixer_volume
   nullptr,   // get_mixer_volume
   nullptr,   // lock_voice
   nullptr,   // unlock_voice
   prompt_buffer_size,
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
   0,   // rec_cap_bits
   0,   // rec_cap_stereo
   nullptr,
   nullptr,
   nullptr,
   nullptr,
   nullptr,
   nullptr,
};

// Puts the game's driver first in the list install_sound autodetects from,
// Allegro's own behind it; after allegro_init, which makes that list (a
// system without one, SYSTEM_NONE, keeps its own).
void register_sound_driver(void)
{
   if (_unix_digi_driver_list)
      _unix_register_digi_driver(DIGI_ALSA_PROMPT, &digi_alsa_prompt, TRUE, TRUE);
}
