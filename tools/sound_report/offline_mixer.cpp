// An Allegro sound driver with no device behind it: install_sound() takes
// it like any other, and every voice call goes to Allegro's software mixer,
// the same code the ALSA driver uses. Mixing happens only when asked, so a
// minute of play renders in a fraction of a second and always the same way.
#include <allegro.h>
#include <allegro/internal/aintern.h>

#include <cerrno>
#include <cstdlib>
#include <map>

#include "offline_mixer.h"
#include "sound/effects.h"

static const int OFFLINE_ID = AL_ID('O', 'F', 'F', 'L');
static const int RETRACE_HZ = 70;   // Allegro's simulated retrace rate

static short fragment[MIX_FRAGMENT * 2];
static long frames_done = 0;

// The probe: the sample each mixer voice was last started with (NULL once
// its fate is counted) and the tallies, by sample, since the probe began.
static const void *voice_sample[MIXER_MAX_SFX];
static std::map<const void *, VOICE_TALLY> tallies;

// The driver's own entries: always present, nothing to open or close.
static int offline_detect(int)
{
   return TRUE;
}

static int offline_init(int input, int voices);

static void offline_exit(int)
{
   _mixer_exit();
}

// Fragments per stream buffer are counted in this size, as ALSA's period.
static int offline_buffer_size(void)
{
   return MIX_FRAGMENT;
}

// A voice starts a sample: counted as started.
static void probe_init_voice(int voice, const SAMPLE *sample)
{
   voice_sample[voice] = sample;
   tallies[sample].started++;
   _mixer_init_voice(voice, sample);
}

// A voice is stopped: Allegro stops a voice that is still playing only to
// take it for another sound, or when told to stop it.
static void probe_stop_voice(int voice)
{
   int position = _mixer_get_position(voice);
   if (voice_sample[voice] && position >= 0) {
      VOICE_TALLY &t = tallies[voice_sample[voice]];
      t.cut++;
      t.unmixed += position == 0;
      voice_sample[voice] = nullptr;
   }
   _mixer_stop_voice(voice);
}

// A voice is let go: one not stopped first has played to its end.
static void probe_release_voice(int voice)
{
   if (voice_sample[voice] && _mixer_get_position(voice) < 0)
      tallies[voice_sample[voice]].whole++;
   voice_sample[voice] = nullptr;
   _mixer_release_voice(voice);
}

// Mutexes for the mixer: the tool has one thread, so they guard nothing.
static void *no_mutex_create(void)
{
   return fragment;
}

static void no_mutex_op(void *)
{
}

// The ALSA driver's table with the device taken out: every voice entry is
// the software mixer's, three of them through the probe.
// clang-format off
static DIGI_DRIVER offline_driver = {
   OFFLINE_ID, empty_string, empty_string, "Offline", 0, 0, MIXER_MAX_SFX, MIXER_DEF_SFX,
   offline_detect, offline_init, offline_exit, nullptr, nullptr,
   nullptr, nullptr, offline_buffer_size,
   probe_init_voice, probe_release_voice, _mixer_start_voice, probe_stop_voice,
   _mixer_loop_voice, _mixer_get_position, _mixer_set_position,
   _mixer_get_volume, _mixer_set_volume, _mixer_ramp_volume, _mixer_stop_volume_ramp,
   _mixer_get_frequency, _mixer_set_frequency, _mixer_sweep_frequency,
   _mixer_stop_frequency_sweep, _mixer_get_pan, _mixer_set_pan, _mixer_sweep_pan,
   _mixer_stop_pan_sweep, _mixer_set_echo, _mixer_set_tremolo, _mixer_set_vibrato,
   0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
// clang-format on

static _DRIVER_INFO offline_list[] = {{OFFLINE_ID, &offline_driver, TRUE}, {0, nullptr, 0}};

static _DRIVER_INFO *offline_drivers(void)
{
   return offline_list;
}

// Sets up the mixer as the ALSA driver does: stereo, 16 bits, 44100 Hz.
static int offline_init(int, int voices)
{
   offline_driver.voices = voices;
   return _mixer_init(MIX_FRAGMENT * 2, MIX_RATE, TRUE, TRUE, &offline_driver.voices);
}

// Starts headless Allegro with Allegro's default sound settings (no
// configuration file is read) and the offline driver as the only one there
// is, then lets the game install its sound as it does at start-up: its own
// voices and volume per voice, whatever they are, are what gets measured.
bool install_offline_sound(void)
{
   if (install_allegro(SYSTEM_NONE, &errno, atexit) != 0)
      return false;
   set_config_data("", 0);
   system_driver->digi_drivers = offline_drivers;
   system_driver->create_mutex = no_mutex_create;
   system_driver->destroy_mutex = no_mutex_op;
   system_driver->lock_mutex = no_mutex_op;
   system_driver->unlock_mutex = no_mutex_op;
   install_game_sound(nullptr);
   return digi_driver && digi_driver->id == OFFLINE_ID;
}

// Voices the mixer was given.
int mixer_voices(void)
{
   return offline_driver.voices;
}

// Mixes the next fragment and appends it to out. Allegro's retrace counter,
// which decides which voice is taken when all are busy, runs at its rate.
void mix_fragment(STEREO &out)
{
   _mix_some_samples((uintptr_t)fragment, 0, TRUE);
   out.insert(out.end(), fragment, fragment + MIX_FRAGMENT * 2);
   frames_done += MIX_FRAGMENT;
   retrace_count = (int)(frames_done * RETRACE_HZ / MIX_RATE);
}

// Frames mixed since the start.
long mixed_frames(void)
{
   return frames_done;
}

// Clears the tallies: what is counted from now on is what voices started
// from now on came to.
void start_voice_probe(void)
{
   tallies.clear();
   for (const void *&sample : voice_sample)
      sample = nullptr;
}

// The tally of one sample; voices that ended without being let go yet are
// counted as whole, those still playing not at all.
VOICE_TALLY voice_tally(const void *sample)
{
   VOICE_TALLY t = tallies[sample];
   for (int voice = 0; voice < MIXER_MAX_SFX; voice++)
      if (voice_sample[voice] == sample && _mixer_get_position(voice) < 0)
         t.whole++;
   return t;
}
