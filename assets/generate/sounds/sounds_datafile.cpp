// Synthesises the game's four sound effects (win, loss, hit, shot) and
// lays them out as an uncompressed Allegro datafile: the committed
// assets/sounds.dat, which make_sounds writes and the browser build makes
// in its own file system at start-up instead of fetching it.
//
// All synthesis is integer arithmetic (a polynomial sine, a fixed-point
// phase accumulator, a seeded LCG for noise), so the output is the same
// byte for byte on every machine and compiler.
#include "sounds/sounds_datafile.h"

#include <cstdint>
constexpr int RATE = 22050;   // samples per second
// The loss is played at a fifth of its rate; stored at twice the usual rate
// it still runs at 8820 Hz then, which pushes the images of Allegro's
// interpolating mixer an octave higher and about 10 dB lower.
constexpr int LOSS_RATE = 44100;
constexpr int64_t ONE = int64_t(1) << 30;   // 1.0 in Q30 fixed point
constexpr int HIT_MS = 24;                  // length of a hit
// Stored peaks, of 32767. The game plays hits and shots at volumes 10 to
// 29 of 255, in up to 31 voices at once, so these set the effects'
// balance against the music.
constexpr int64_t HIT_PEAK = 26500;
constexpr int64_t SHOT_PEAK = 24000;

typedef std::vector<int64_t> WAVE;   // Q30 samples before levelling
typedef std::vector<unsigned char> BYTES;

// Multiplies two Q30 numbers; division truncates the same way everywhere.
static int64_t mul(int64_t a, int64_t b)
{
   return a * b / ONE;
}

// Sine of a phase (a full turn is 2^32) in Q30, from a 9th-order odd
// polynomial on the first quarter turn: error below 1e-5.
static int64_t sine(uint32_t phase)
{
   int64_t sign = 1;
   if (phase >= 0x80000000u) {
      phase -= 0x80000000u;
      sign = -1;
   }
   if (phase > 0x40000000u)
      phase = 0x80000000u - phase;
   int64_t z = phase;   // 0..1 in Q30 for 0..pi/2
   int64_t z2 = mul(z, z);
   int64_t r = 172272;            // (pi/2)^9 / 9!
   r = mul(r, z2) - 5026995;      // (pi/2)^7 / 7!
   r = mul(r, z2) + 85569306;     // (pi/2)^5 / 5!
   r = mul(r, z2) - 693598668;    // (pi/2)^3 / 3!
   r = mul(r, z2) + 1686629713;   // pi/2
   return sign * mul(r, z);
}

// Phase advance per sample for a frequency in millihertz at `rate`.
static uint32_t phase_step(int64_t millihertz, int rate = RATE)
{
   return (uint32_t)((millihertz << 32) / (int64_t(rate) * 1000));
}

// Per-sample factor (Q30) that shrinks a value by about e every tau samples.
static int64_t decay_factor(int64_t tau)
{
   return ONE - ONE / tau;
}

// Per-sample factor (Q30) that divides a frequency by 2^octaves over n
// samples; 744261118 is ln 2 in Q30.
static int64_t glide_factor(int64_t octaves, int64_t n)
{
   return ONE - 744261118 * octaves / n;
}

// Linear fade-in over `in` samples and fade-out over the last `out`, Q30.
static int64_t edges(int n, int len, int in, int out)
{
   int64_t g = ONE;
   if (n < in)
      g = ONE * n / in;
   if (len - n <= out)
      g = g * (len - n - 1) / out;
   return g;
}

// Next value of a 32-bit LCG, as signed noise in Q30.
static int64_t noise(uint32_t *state)
{
   *state = *state * 1664525u + 1013904223u;
   return (int64_t)(int32_t)*state / 2;
}

// Saturates smoothly: x - 4x^3/27 up to 1.5, full scale beyond. A sound
// driven into it keeps its peaks and gains body (a higher RMS).
static int64_t soft_clip(int64_t x)
{
   int64_t limit = ONE * 3 / 2;
   if (x >= limit)
      return ONE;
   if (x <= -limit)
      return -ONE;
   return x - mul(mul(x, x), x) * 4 / 27;
}

// Takes the mean out of a wave without touching its ends: the offset comes
// off in the shape of sin^2 over the whole length, whose mean is one half.
static void remove_mean(WAVE &w)
{
   int64_t len = (int64_t)w.size(), sum = 0;
   for (int64_t v : w)
      sum += v;
   for (int64_t n = 0; n < len; n++) {
      int64_t s = sine((uint32_t)((n << 31) / len));
      w[n] -= 2 * (sum / len) * mul(s, s) / ONE;
   }
}

// A tone of four harmonics (a soft brass) added into w from `start` to
// `end`: it rises over `attack` samples, then decays by e every `tau`.
static void add_tone(WAVE &w, int start, int end, int64_t millihertz, int attack, int tau)
{
   uint32_t phase = 0, step = phase_step(millihertz);
   int64_t amp = ONE, k = decay_factor(tau);
   for (int n = start; n < end; n++) {
      int64_t v = sine(phase) + sine(2 * phase) / 2 + sine(3 * phase) / 4 + sine(4 * phase) / 8;
      w[n] += mul(mul(v, amp), edges(n - start, end - start, attack, RATE / 50));
      phase += step;
      amp = mul(amp, k);
   }
}

// The win, 2.4 s: a fanfare climbing the A major chord (E A C# E, a tenth
// of a second each), landing on A major from A3 to E6, held to the end and
// faded out in its last quarter second. The tune is in A minor; ending its
// win on the major chord of the same root (a Picardy third) is the oldest
// way to turn a minor piece to triumph, so the win is heard as the tune's
// own resolution, only brighter. A second voice a few cents sharp on each
// chord note makes it shimmer instead of buzz.
static WAVE make_win(void)
{
   static const int64_t run[] = {329628, 440000, 554365, 659255};
   static const int64_t chord[] = {220000, 329628, 440000,  554365,
                                   659255, 880000, 1108731, 1318510};
   WAVE w(RATE * 24 / 10);
   int len = (int)w.size(), gap = RATE / 10, land = 4 * gap;
   for (int k = 0; k < 4; k++)
      add_tone(w, k * gap, land + gap, run[k], RATE / 400, RATE / 8);
   for (int64_t f : chord) {
      add_tone(w, land, len, f, RATE / 100, RATE * 3);
      add_tone(w, land, len, f + f / 500, RATE / 100, RATE * 3);
   }
   for (int n = 0; n < len; n++)
      w[n] = mul(soft_clip(w[n] / 8), edges(n, len, 1, RATE / 4));
   remove_mean(w);
   return w;
}

// The loss: a brassy tone falling two octaves with a little vibrato, 0.8 s.
// The game plays it at a fifth of its rate, so it is pitched high here
// (2200 Hz down to 550 Hz) to land at 440 down to 110 Hz, and the vibrato
// (25 Hz here) becomes a slow 5 Hz wobble.
static WAVE make_loss(void)
{
   int len = LOSS_RATE * 8 / 10;
   WAVE w(len);
   int64_t freq = 2200000, k = glide_factor(2, len);
   uint32_t phase = 0, lfo = 0, lfo_step = phase_step(25000, LOSS_RATE);
   for (int n = 0; n < len; n++) {
      int64_t v =
         sine(phase) + sine(2 * phase) / 2 + sine(3 * phase) * 3 / 10 + sine(4 * phase) * 3 / 20;
      int64_t sustain = ONE - ONE / 4 * n / len;
      w[n] = mul(mul(v, sustain), edges(n, len, LOSS_RATE / 200, len / 4));
      phase += phase_step(freq + freq * sine(lfo) / ONE / 50, LOSS_RATE);
      lfo += lfo_step;
      freq = mul(freq, k);
   }
   return w;
}

// A hit, 24 ms: a short, bright impact that small speakers carry and the
// bass line does not cover. A knock at 1.2 kHz with an overtone at 2.7 kHz
// and a crack of noise between 300 Hz and 2.5 kHz carry most of it, over
// a small thump falling from 330 to 165 Hz, saturated for its harmonics.
// Short, so that held fire over a full field finds voices for nearly all
// of its hits.
static WAVE make_hit(void)
{
   int len = RATE * HIT_MS / 1000;
   WAVE w(len);
   uint32_t seed = 0x6b783532u, thump_phase = 0, knock_phase = 0, ring_phase = 0;
   int64_t bright = 0, dull = 0, freq = 330000, k = glide_factor(1, len);
   int64_t thump = ONE, knock = ONE * 7 / 10, ring = ONE * 3 / 10, crack = ONE * 6 / 5;
   int64_t thump_k = decay_factor(RATE * 15 / 1000);
   int64_t knock_k = decay_factor(RATE * 16 / 1000);
   int64_t ring_k = decay_factor(RATE * 9 / 1000);
   int64_t crack_k = decay_factor(RATE * 7 / 1000);
   for (int n = 0; n < len; n++) {
      int64_t x = noise(&seed);
      bright += (x - bright) / 3;   // low-pass near 2.5 kHz
      dull += (x - dull) / 12;      // low-pass near 300 Hz
      int64_t v = soft_clip(mul(sine(thump_phase), thump)) / 2 + mul(sine(knock_phase), knock)
                  + mul(sine(ring_phase), ring) + mul(bright - dull, crack);
      w[n] = soft_clip(v * 2);   // saturated: denser, louder for its peak
      thump_phase += phase_step(freq);
      knock_phase += phase_step(1200000);
      ring_phase += phase_step(2700000);
      freq = mul(freq, k);
      thump = mul(thump, thump_k);
      knock = mul(knock, knock_k);
      ring = mul(ring, ring_k);
      crack = mul(crack, crack_k);
   }
   for (int n = 0; n < len; n++)
      w[n] = mul(w[n], edges(n, len, RATE / 250, RATE / 200));
   remove_mean(w);
   return w;
}

// A shot, 80 ms: a bright zap sweeping down two octaves from 2 kHz, made of
// odd harmonics (a rounded square) and saturated, loud from its first
// millisecond on.
static WAVE make_shot(void)
{
   int len = RATE * 8 / 100;
   WAVE w(len);
   uint32_t phase = 0;
   int64_t freq = 2000000, k = glide_factor(2, len);
   int64_t amp = ONE * 2, amp_k = decay_factor(RATE * 50 / 1000);
   for (int n = 0; n < len; n++) {
      int64_t v = sine(phase) + sine(3 * phase) / 3 + sine(5 * phase) / 6;
      w[n] = mul(soft_clip(mul(v, amp)), edges(n, len, RATE / 1000, RATE * 15 / 1000));
      phase += phase_step(freq);
      freq = mul(freq, k);
      amp = mul(amp, amp_k);
   }
   remove_mean(w);
   return w;
}

// Scales a wave so its largest magnitude is `peak` (of 32767) and turns it
// into Allegro's 16-bit sample data: unsigned (0x8000 is silence).
static std::vector<uint16_t> level(const WAVE &w, int64_t peak)
{
   int64_t top = 1;
   for (int64_t v : w)
      top = v > top ? v : (-v > top ? -v : top);
   std::vector<uint16_t> out;
   for (int64_t v : w)
      out.push_back((uint16_t)(v * peak / top + 0x8000));
   return out;
}

// Appends a 32-bit value, big-endian as datafile numbers are.
static void put_be32(BYTES &b, uint32_t v)
{
   for (int shift = 24; shift >= 0; shift -= 8)
      b.push_back((unsigned char)(v >> shift));
}

// Appends a four-character id.
static void put_id(BYTES &b, const char *id)
{
   b.insert(b.end(), id, id + 4);
}

// Appends one SAMP object with a NAME property: the header numbers are
// big-endian, the 16-bit data little-endian as Allegro's loader reads it.
static void put_sample(BYTES &b, const char *name, const std::vector<uint16_t> &data,
                       int rate = RATE)
{
   uint32_t name_len = 0;
   while (name[name_len])
      name_len++;
   put_id(b, "prop");
   put_id(b, "NAME");
   put_be32(b, name_len);
   b.insert(b.end(), name, name + name_len);
   put_id(b, "SAMP");
   uint32_t size = 8 + 2 * (uint32_t)data.size();
   put_be32(b, size);                           // size in the file
   put_be32(b, size);                           // size when loaded: the same, uncompressed
   put_be32(b, (16u << 16) | (uint32_t)rate);   // bits (mono), then frequency
   put_be32(b, (uint32_t)data.size());
   for (uint16_t v : data) {
      b.push_back((unsigned char)(v & 0xff));
      b.push_back((unsigned char)(v >> 8));
   }
}

// Builds the whole datafile: the no-pack magic, the datafile magic, the
// object count and the four samples in the game's order.
BYTES make_sounds_datafile(void)
{
   BYTES b;
   put_id(b, "slh.");
   put_id(b, "ALL.");
   put_be32(b, 4);
   put_sample(b, "WIN", level(make_win(), 31000));
   put_sample(b, "LOSS", level(make_loss(), 20000), LOSS_RATE);
   put_sample(b, "HIT", level(make_hit(), HIT_PEAK));
   put_sample(b, "SHOT", level(make_shot(), SHOT_PEAK));
   return b;
}
