// Loudness, loudness range and true peak through libebur128; sample peaks,
// clipping and the share of energy above a frequency of mixed sound.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include <ebur128.h>

#include "loudness.h"

// A libebur128 meter in MODE that has been given the span's frames, or
// NULL when it cannot be made. WINDOW_MS, when not 0, is the longest
// window it is asked about.
static ebur128_state *meter(const STEREO &s, SPAN span, int mode, unsigned long window_ms = 0)
{
   ebur128_state *st = ebur128_init(2, MIX_RATE, mode);
   if (!st)
      return nullptr;
   int windowed = window_ms ? ebur128_set_max_window(st, window_ms) : EBUR128_SUCCESS;
   if ((windowed != EBUR128_SUCCESS && windowed != EBUR128_ERROR_NO_CHANGE)
       || (span.last > span.first
           && ebur128_add_frames_short(st, s.data() + 2 * span.first,
                                       size_t(span.last - span.first))
                 != EBUR128_SUCCESS)) {
      ebur128_destroy(&st);
      return nullptr;
   }
   return st;
}

// -120 for silence or a failed reading, so a figure is always printable.
static double finite_or_floor(double value)
{
   return std::isfinite(value) && value > -120.0 ? value : -120.0;
}

// K-weighted loudness of the whole span, without gating: for short sounds.
double loudness(const STEREO &s, SPAN span)
{
   unsigned long ms = (unsigned long)((span.last - span.first) * 1000 / MIX_RATE);
   double out = -HUGE_VAL;
   ebur128_state *st = meter(s, span, EBUR128_MODE_M, std::max(ms, 400UL));
   if (st && ms > 0 && ebur128_loudness_window(st, ms, &out) != EBUR128_SUCCESS)
      out = -HUGE_VAL;
   if (st)
      ebur128_destroy(&st);
   return finite_or_floor(out);
}

// Integrated loudness of the span, gated as BS.1770 gates it.
double gated_loudness(const STEREO &s, SPAN span)
{
   double out = -HUGE_VAL;
   ebur128_state *st = meter(s, span, EBUR128_MODE_I);
   if (st && ebur128_loudness_global(st, &out) != EBUR128_SUCCESS)
      out = -HUGE_VAL;
   if (st)
      ebur128_destroy(&st);
   return finite_or_floor(out);
}

// EBU R 128's loudness range of the span, in LU: how far the loudness of
// its 3-second stretches moves.
double loudness_range(const STEREO &s, SPAN span)
{
   double out = 0;
   ebur128_state *st = meter(s, span, EBUR128_MODE_LRA);
   if (st && ebur128_loudness_range(st, &out) != EBUR128_SUCCESS)
      out = 0;
   if (st)
      ebur128_destroy(&st);
   return out;
}

// The larger true peak (4-times oversampled) of the two channels, in dBFS.
double true_peak_db(const STEREO &s, SPAN span)
{
   double top = 0;
   ebur128_state *st = meter(s, span, EBUR128_MODE_TRUE_PEAK);
   for (unsigned c = 0; st && c < 2; c++) {
      double peak = 0;
      if (ebur128_true_peak(st, c, &peak) == EBUR128_SUCCESS)
         top = std::max(top, peak);
   }
   if (st)
      ebur128_destroy(&st);
   return to_db(top);
}

// Largest magnitude in the span, in dBFS.
double peak_db(const STEREO &s, SPAN span)
{
   int top = 0;
   for (long n = 2 * span.first; n < 2 * span.last; n++)
      top = std::max(top, std::abs(int(s[n])));
   return to_db(top / 32768.0);
}

// Turns `re` and `im` (a power of two long) into their discrete Fourier
// transform, in place: the iterative radix-2 Cooley-Tukey.
static void fourier(std::vector<double> &re, std::vector<double> &im)
{
   const double PI = 3.14159265358979323846;
   size_t n = re.size();
   for (size_t i = 1, j = 0; i < n; i++) {
      size_t bit = n >> 1;
      for (; j & bit; bit >>= 1)
         j ^= bit;
      j ^= bit;
      if (i < j)
         std::swap(re[i], re[j]), std::swap(im[i], im[j]);
   }
   for (size_t len = 2; len <= n; len <<= 1) {
      double angle = -2 * PI / double(len);
      for (size_t i = 0; i < n; i += len)
         for (size_t k = 0; k < len / 2; k++) {
            double wr = std::cos(angle * double(k)), wi = std::sin(angle * double(k));
            size_t a = i + k, b = a + len / 2;
            double xr = re[b] * wr - im[b] * wi, xi = re[b] * wi + im[b] * wr;
            re[b] = re[a] - xr, im[b] = im[a] - xi;
            re[a] += xr, im[a] += xi;
         }
   }
}

// The share of the span's energy (both channels, unweighted) above `hertz`,
// from the spectra of its blocks of 4096 frames, the last padded with
// silence.
double share_above(const STEREO &s, SPAN span, double hertz)
{
   const long BLOCK = 4096;
   double all = 0, high = 0;
   for (long first = span.first; first < span.last; first += BLOCK)
      for (int c = 0; c < 2; c++) {
         std::vector<double> re(BLOCK, 0.0), im(BLOCK, 0.0);
         for (long t = 0; t < BLOCK && first + t < span.last; t++)
            re[t] = s[2 * (first + t) + c];
         fourier(re, im);
         for (long bin = 1; bin < BLOCK; bin++) {
            double power = re[bin] * re[bin] + im[bin] * im[bin];
            double hz = double(std::min(bin, BLOCK - bin)) * MIX_RATE / BLOCK;
            all += power;
            high += hz > hertz ? power : 0;
         }
      }
   return all > 0 ? high / all : 0;
}

// Samples at either end of the 16-bit range, where the mixer clamps.
long clipped_samples(const STEREO &s)
{
   long count = 0;
   for (short v : s)
      count += v == 32767 || v == -32768;
   return count;
}

// An amplitude ratio in dB; -120 for nothing.
double to_db(double amplitude)
{
   return amplitude > 0 ? 20.0 * std::log10(amplitude) : -120.0;
}
