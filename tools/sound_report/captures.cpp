// Analyses of captures of the game's output (unsigned 16-bit little-endian
// stereo at 44100 Hz, as tests/e2e/lib/sound.sh records it) against the
// sound report's own renders, printed as "name value" lines.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "captures.h"
#include "loudness.h"

static const long WAV_HEADER = 44;   // the header this tool writes

// Prints one figure, to a tenth.
static void print(const char *name, double value)
{
   std::printf("%s %.1f\n", name, value);
}

// The frame at `seconds`.
static long at(double seconds)
{
   return long(seconds * MIX_RATE);
}

// Reads 16-bit little-endian values from `skip` bytes into a file on,
// unsigned (a capture) or signed (a WAV); empty when it cannot be read.
STEREO read_frames(const char *path, long skip, bool is_unsigned)
{
   STEREO s;
   FILE *f = std::fopen(path, "rb");
   if (!f || std::fseek(f, skip, SEEK_SET) != 0) {
      if (f)
         std::fclose(f);
      return s;
   }
   unsigned char b[2];
   while (std::fread(b, 1, 2, f) == 2)
      s.push_back(short((b[0] | (b[1] << 8)) - (is_unsigned ? 0x8000 : 0)));
   std::fclose(f);
   return s;
}

// The first frame that is not silent.
static long first_sound(const STEREO &s)
{
   long n = 0;
   while (2 * n + 1 < (long)s.size() && s[2 * n] == 0 && s[2 * n + 1] == 0)
      n++;
   return n;
}

// Compares a capture with a render of this tool, both from their first sound.
int report_match(const char *raw, const char *wav)
{
   STEREO a = read_frames(raw, 0, true), b = read_frames(wav, WAV_HEADER, false);
   long i = 2 * first_sound(a), j = 2 * first_sound(b), same = 0;
   while (i + 1 < (long)a.size() && j + 1 < (long)b.size() && a[i] == b[j] && a[i + 1] == b[j + 1])
      i += 2, j += 2, same++;
   print("match_frames", same);
   print("match_reference_frames", double(b.size() / 2 - first_sound(b)));
   return 0;
}

// Figures of a stretch of a raw capture; 1 when it cannot be read.
int report_capture(const char *path, double from, double to)
{
   STEREO s = read_frames(path, 0, true);
   if (s.empty())
      return 1;
   SPAN span = {std::min(at(from), long(s.size() / 2)), std::min(at(to), long(s.size() / 2))};
   print("capture_seconds", double(span.last - span.first) / MIX_RATE);
   print("capture_loudness_lufs", gated_loudness(s, span));
   print("capture_peak_dbfs", peak_db(s, span));
   print("capture_true_peak_dbfs", true_peak_db(s, span));
   print("capture_clipped_samples",
         clipped_samples(STEREO(s.begin() + 2 * span.first, s.begin() + 2 * span.last)));
   return 0;
}

// The first frame of S from FROM on whose magnitude reaches LEVEL, or -1.
static long first_reaching(const STEREO &s, long from, int level)
{
   for (long n = from; 2 * n + 1 < (long)s.size(); n++)
      if (std::abs(s[2 * n]) >= level || std::abs(s[2 * n + 1]) >= level)
         return n;
   return -1;
}

// How far capture A from frame O differs from render B from frame M over
// LENGTH frames: the energy of the difference.
static double mismatch(const STEREO &a, long o, const STEREO &b, long m, long length)
{
   double error = 0;
   for (long t = 0; t < 2 * length; t++) {
      double x = 2 * (m + length) <= (long)b.size() ? b[2 * m + t] : 0;
      double y = 2 * (o + length) <= (long)a.size() ? a[2 * o + t] : 0;
      error += (y - x) * (y - x);
   }
   return error;
}

// Where in capture A the render B (from its first sound) lies. Each place
// where the capture reaches half of the render's peak over its first half
// second is a candidate for the render's own first such frame; the best
// match of the next tenth of a second within 50 ms of it places the render
// to the frame, once that match leaves less over than a quarter of the
// render's energy. -1 when no candidate does.
static long locate(const STEREO &a, const STEREO &b, long b_first)
{
   long probe = std::min(long(b.size() / 2) - b_first, long(MIX_RATE / 2));
   int top = 0;
   for (long n = 2 * b_first; n < 2 * (b_first + probe); n++)
      top = std::max(top, std::abs(int(b[n])));
   long b_mark = first_reaching(b, b_first, top / 2), reach = MIX_RATE / 20, length = MIX_RATE / 10;
   if (b_mark < 0)
      return -1;
   std::vector<short> silence(2 * (b_mark + length), 0);
   double own = mismatch(b, b_mark, STEREO(silence), 0, length);
   for (long a_mark = first_reaching(a, 0, top / 2); a_mark >= 0;
        a_mark = first_reaching(a, a_mark + reach, top / 2)) {
      long best = -1;
      double best_error = 0;
      for (long o = std::max(0L, a_mark - reach); o <= a_mark + reach; o++) {
         double error = mismatch(a, o, b, b_mark, length);
         if (best < 0 || error < best_error)
            best = o, best_error = error;
      }
      if (best_error * 4 < own)
         return best - (b_mark - b_first);
   }
   return -1;
}

// The root mean square of S over LENGTH frames from frame FROM.
static double rms(const STEREO &s, long from, long length)
{
   double sum = 0;
   for (long t = 0; t < 2 * length; t++)
      sum += double(s[2 * from + t]) * s[2 * from + t];
   return std::sqrt(sum / double(2 * length));
}

// The share of render B from frame M that capture A holds from frame O,
// over LENGTH frames: its projection on the render, 1 when all is there.
static double held_share(const STEREO &a, long o, const STEREO &b, long m, long length)
{
   double own = 0, shared = 0;
   for (long t = 0; t < 2 * length; t++) {
      double x = b[2 * m + t];
      double y = o >= 0 && 2 * o + t < (long)a.size() ? a[2 * o + t] : 0;
      own += x * x, shared += x * y;
   }
   return own > 0 ? shared / own : 0;
}

// Whether a sound the tool rendered alone (WAV) plays whole in a capture of
// the game in which other sounds play around it. With the render lined up
// in the capture, the capture's projection on the render in a 50 ms
// stretch holds at least half of it where the sound plays: the shots and
// hits around it add next to nothing that follows its waveform, and a cut
// sound holds none from the cut on. Stretches where the render is near
// silent (its fade) are not judged. A sound thread starved of time loses
// whole fragments of the capture, a dozen at once on a busy machine, and
// the sound in them with it: a stretch not found where the last one was is
// looked for earlier in the capture, a fragment at a time, up to sixteen,
// and up to three stretches running may be missing. The sound is whole
// when nine stretches in ten are found, the last among them.
int report_whole(const char *raw, const char *wav)
{
   STEREO a = read_frames(raw, 0, true), b = read_frames(wav, WAV_HEADER, false);
   long b_first = first_sound(b), start = locate(a, b, b_first);
   const long STRETCH = MIX_RATE / 20, QUIET = 300;   // RMS 300 of 32768: its fade
   const long LOST_FRAGMENTS = 16, LOST_STRETCHES = 3;
   long judged = 0, whole = 0, cut_at = -1, shift = 0, missed = 0, t_last = 0;
   for (long t = 0; start >= 0 && b_first + t + STRETCH <= long(b.size() / 2); t += STRETCH) {
      if (rms(b, b_first + t, STRETCH) < QUIET)
         continue;
      t_last = t;
      // The nearest shift back that finds the stretch, the present one first.
      bool found = false;
      for (long k = 0; !found && k <= LOST_FRAGMENTS; k++) {
         long step = -k * MIX_FRAGMENT;
         found = held_share(a, start + t + shift + step, b, b_first + t, STRETCH) > 0.5;
         if (found)
            shift += step;
      }
      judged++;
      whole += found;
      missed = found ? 0 : missed + 1;
      if (missed > LOST_STRETCHES && cut_at < 0)
         cut_at = t - LOST_STRETCHES * STRETCH;
   }
   if (missed > 0 && cut_at < 0)
      cut_at = t_last;
   print("whole_start_seconds", start < 0 ? -1 : double(start) / MIX_RATE);
   std::printf("whole_stretches %ld of %ld\n", whole, judged);
   print("whole_first_cut_seconds", cut_at < 0 ? -1 : double(cut_at) / MIX_RATE);
   print("whole_lost_frames", double(-shift));
   bool whole_sound = judged > 0 && cut_at < 0 && whole * 10 >= judged * 9;
   std::printf("whole_verdict %s\n", whole_sound ? "whole" : "cut");
   return a.empty() || b.empty() ? 1 : 0;
}
