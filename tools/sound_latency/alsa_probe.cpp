// Reports what a program's ALSA output opens with and how often it runs
// dry. Loaded with LD_PRELOAD into the game or the bare press program, it
// appends to the file KX52_ALSA_LOG one line for every stream whose
// hardware parameters are set ("hw_params NAME period=P periods=N
// buffer=B rate=R channels=C"), one for its software parameters
// ("sw_params NAME start=S avail_min=A": the fill at which it starts, the
// room at which its poll wakes), and one for every underrun the program
// recovers from ("xrun SECONDS", CLOCK_MONOTONIC: a snd_pcm_prepare after
// the stream has been written to, which is how Allegro's driver recovers),
// and passes every call on to ALSA.
#include <alsa/asoundlib.h>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Plugins set their slaves' parameters through the same call: only the
// outermost one, the program's own, is reported.
thread_local int hw_params_depth = 0;
thread_local int sw_params_depth = 0;
bool written = false;

// Appends one line to the log, when there is one.
void note(const char *line, int length)
{
   static int log = -2;
   if (log == -2) {
      const char *path = getenv("KX52_ALSA_LOG");
      log = path ? open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644) : -1;
   }
   if (log >= 0 && write(log, line, (size_t)length) != length)
      log = -1;
}

// Finds the next definition of NAME, ALSA's own.
template <typename FUNCTION> FUNCTION next(const char *name)
{
   return (FUNCTION)dlsym(RTLD_NEXT, name);
}

}   // namespace

extern "C" int snd_pcm_hw_params(snd_pcm_t *pcm, snd_pcm_hw_params_t *params)
{
   static auto alsa = next<int (*)(snd_pcm_t *, snd_pcm_hw_params_t *)>("snd_pcm_hw_params");
   hw_params_depth++;
   int result = alsa(pcm, params);
   hw_params_depth--;
   if (result < 0 || hw_params_depth > 0)
      return result;
   snd_pcm_uframes_t period = 0, buffer = 0;
   unsigned periods = 0, rate = 0, channels = 0;
   snd_pcm_hw_params_get_period_size(params, &period, nullptr);
   snd_pcm_hw_params_get_periods(params, &periods, nullptr);
   snd_pcm_hw_params_get_buffer_size(params, &buffer);
   snd_pcm_hw_params_get_rate(params, &rate, nullptr);
   snd_pcm_hw_params_get_channels(params, &channels);
   char line[256];
   int n = snprintf(
      line, sizeof line, "hw_params %s period=%lu periods=%u buffer=%lu rate=%u channels=%u\n",
      snd_pcm_name(pcm), (unsigned long)period, periods, (unsigned long)buffer, rate, channels);
   note(line, n);
   return result;
}

extern "C" int snd_pcm_sw_params(snd_pcm_t *pcm, snd_pcm_sw_params_t *params)
{
   static auto alsa = next<int (*)(snd_pcm_t *, snd_pcm_sw_params_t *)>("snd_pcm_sw_params");
   sw_params_depth++;
   int result = alsa(pcm, params);
   sw_params_depth--;
   if (result < 0 || sw_params_depth > 0)
      return result;
   snd_pcm_uframes_t start = 0, avail_min = 0;
   snd_pcm_sw_params_get_start_threshold(params, &start);
   snd_pcm_sw_params_get_avail_min(params, &avail_min);
   char line[256];
   int n = snprintf(line, sizeof line, "sw_params %s start=%lu avail_min=%lu\n", snd_pcm_name(pcm),
                    (unsigned long)start, (unsigned long)avail_min);
   note(line, n);
   return result;
}

extern "C" snd_pcm_sframes_t snd_pcm_writei(snd_pcm_t *pcm, const void *buffer,
                                            snd_pcm_uframes_t size)
{
   static auto alsa =
      next<snd_pcm_sframes_t (*)(snd_pcm_t *, const void *, snd_pcm_uframes_t)>("snd_pcm_writei");
   written = true;
   return alsa(pcm, buffer, size);
}

extern "C" int snd_pcm_prepare(snd_pcm_t *pcm)
{
   static auto alsa = next<int (*)(snd_pcm_t *)>("snd_pcm_prepare");
   if (written && hw_params_depth == 0) {
      timespec now;
      clock_gettime(CLOCK_MONOTONIC, &now);
      char line[48];
      int n = snprintf(line, sizeof line, "xrun %ld.%09ld\n", (long)now.tv_sec, now.tv_nsec);
      note(line, n);
   }
   return alsa(pcm);
}
