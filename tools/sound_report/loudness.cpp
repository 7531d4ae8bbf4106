// K-weighting, loudness, peak and clipping of mixed sound.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "loudness.h"

// One biquad section, direct form I.
struct BIQUAD {
   double b0, b1, b2, a1, a2;
   double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
   double run(double x)
   {
      double y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
      x2 = x1, x1 = x, y2 = y1, y1 = y;
      return y;
   }
};

// The K-filter at MIX_RATE: the head's high shelf, then the RLB high-pass.
// The analogue prototypes are BS.1770's, taken to this rate by the
// bilinear transform, so the filter matches the standard's 48 kHz table.
static void make_k_filter(BIQUAD &shelf, BIQUAD &highpass)
{
   const double PI = 3.14159265358979323846;
   double k = std::tan(PI * 1681.974450955533 / MIX_RATE);
   double q = 0.7071752369554196;
   double vh = std::pow(10.0, 3.999843853973347 / 20.0);
   double vb = std::pow(vh, 0.4996667741545416);
   double a0 = 1.0 + k / q + k * k;
   shelf = {(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
            2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
   k = std::tan(PI * 38.13547087602444 / MIX_RATE);
   q = 0.5003270373238773;
   a0 = 1.0 + k / q + k * k;
   highpass = {1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

// Squared K-weighted values, both channels summed, frame by frame.
static std::vector<double> weighted_power(const STEREO &s, SPAN span)
{
   BIQUAD shelf[2], highpass[2];
   for (int c = 0; c < 2; c++)
      make_k_filter(shelf[c], highpass[c]);
   std::vector<double> power;
   for (long n = span.first; n < span.last; n++) {
      double sum = 0;
      for (int c = 0; c < 2; c++) {
         double y = highpass[c].run(shelf[c].run(s[2 * n + c] / 32768.0));
         sum += y * y;
      }
      power.push_back(sum);
   }
   return power;
}

// BS.1770's loudness of a mean power; -120 for silence.
static double power_to_loudness(double power)
{
   return power > 0 ? -0.691 + 10.0 * std::log10(power) : -120.0;
}

// K-weighted loudness of the whole span, without gating: for short sounds.
double loudness(const STEREO &s, SPAN span)
{
   std::vector<double> p = weighted_power(s, span);
   double sum = 0;
   for (double v : p)
      sum += v;
   return power_to_loudness(p.empty() ? 0 : sum / p.size());
}

// Integrated loudness of the span with BS.1770's gating: 400 ms blocks
// overlapping by three quarters, the -70 absolute and -10 relative gates.
double gated_loudness(const STEREO &s, SPAN span)
{
   std::vector<double> p = weighted_power(s, span);
   const long block = MIX_RATE * 4 / 10, step = block / 4;
   std::vector<double> blocks;
   for (long start = 0; start + block <= (long)p.size(); start += step) {
      double sum = 0;
      for (long n = start; n < start + block; n++)
         sum += p[n];
      if (power_to_loudness(sum / block) > -70.0)
         blocks.push_back(sum / block);
   }
   double mean = 0;
   for (double b : blocks)
      mean += b / blocks.size();
   double gate = power_to_loudness(mean) - 10.0, kept = 0;
   long count = 0;
   for (double b : blocks)
      if (power_to_loudness(b) > gate)
         kept += b, count++;
   return power_to_loudness(count ? kept / count : 0);
}

// Largest magnitude in the span, in dBFS.
double peak_db(const STEREO &s, SPAN span)
{
   int top = 0;
   for (long n = 2 * span.first; n < 2 * span.last; n++)
      top = std::max(top, std::abs(int(s[n])));
   return to_db(top / 32768.0);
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
