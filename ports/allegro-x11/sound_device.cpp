// The sound device, before Allegro meets it. A sound server that does not
// answer (a stopped PipeWire) or an ALSA file device on a FIFO nobody opens
// blocks the first open of the device for ever, and Allegro's install_sound
// with it, before the window opens and with no word. So the device is
// opened first in a child process, forked while the game has no thread of
// its own yet, which opens it as Allegro's ALSA driver does and ends; one
// that has not ended within SOUND_ANSWER_LIMIT is killed, and the game
// plays without sound. ALSA's own complaints (a machine with no sound card
// prints a dozen) stay off stderr unless KX52_ALSA_ERRORS is set.
#include <alsa/asoundlib.h>
#include <chrono>
#include <csignal>
#include <cstdarg>
#include <cstdlib>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "state/platform.h"

constexpr auto SOUND_ANSWER_LIMIT = std::chrono::seconds(2);

// ALSA's error handler that says nothing.
static void ignore_sound_error(const char *, int, const char *, int, const char *, ...)
{
}

// Opens the default device as Allegro's ALSA driver does, its mixer too,
// and sets a format on it, in the probing child: status 0 when it could.
[[noreturn]] static void open_sound_device(void)
{
   // The child dies with the game, whatever ends it.
   prctl(PR_SET_PDEATHSIG, SIGKILL);
   snd_pcm_t *pcm;
   if (snd_pcm_open(&pcm, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0)
      _exit(1);
   snd_mixer_t *mixer;
   if (snd_mixer_open(&mixer, 0) >= 0 && snd_mixer_attach(mixer, "default") >= 0
       && snd_mixer_selem_register(mixer, NULL, NULL) >= 0)
      snd_mixer_load(mixer);
   int set = snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 2, 44100, 1,
                                100000);
   _exit(set < 0 ? 1 : 0);
}

// Keeps ALSA quiet unless the player asks for its messages.
void quiet_sound_library(void)
{
   if (!getenv("KX52_ALSA_ERRORS"))
      snd_lib_error_set_handler(ignore_sound_error);
}

// Whether the sound device answers, opened or refused, within the limit;
// call before any thread is started (fork copies only the calling thread).
bool sound_device_answers(void)
{
   pid_t child = fork();
   if (child == 0)
      open_sound_device();
   if (child < 0)
      return true;   // no probe: Allegro meets the device as it always did
   auto deadline = std::chrono::steady_clock::now() + SOUND_ANSWER_LIMIT;
   int status;
   while (waitpid(child, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() >= deadline) {
         kill(child, SIGKILL);
         waitpid(child, &status, 0);
         return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
   }
   return true;
}
