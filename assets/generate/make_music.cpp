// Writes the background music "tapeswirl.mod": a 4-channel ProTracker module
// whose instruments are synthesised here and whose notes are written here.
// Usage: make_music OUTPUT_PATH. The output is the same on every run.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "sound/module_check.h"

static constexpr double PI = 3.14159265358979323846;
static constexpr double AMIGA_CLOCK = 3546895.0;             // PAL, periods to Hz
static constexpr double RATE_C2 = AMIGA_CLOCK / 428;          // a sample played at C-2
static constexpr double RATE_C3 = AMIGA_CLOCK / 214;          // a sample played at C-3
static constexpr int ROWS = 64;
static constexpr int CHANNELS = 4;
static constexpr int ROWS_PER_BAR = 16;
static constexpr int SAMPLE_SLOTS = 31;
static constexpr int SONG_RESTART = 1;                        // the intro plays once

// Amiga periods for C-1 to B-3 at finetune 0, the range a tracker offers.
static const int PERIODS[36] = {
   856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453,
   428, 404, 381, 360, 339, 320, 302, 285, 269, 254, 240, 226,
   214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};

// Instrument numbers as the patterns name them (slot + 1).
enum { BASS = 1, LEAD, PLUCK, KICK, SNARE, HAT };

// Channels: drums share one, as in many 4-channel tunes.
enum { CH_DRUMS, CH_BASS, CH_LEAD, CH_ARP };

enum BASS_STYLE { BASS_PLAIN, BASS_OCTAVES, BASS_HALF };

// One synthesised instrument; loop fields in bytes, loop_length 0 for none.
struct INSTRUMENT {
   const char *name;
   std::vector<signed char> data;
   int volume;
   int loop_start, loop_length;
};

using PATTERN = std::array<unsigned char, ROWS * CHANNELS * 4>;

// One 64-row pattern, described as a section of four bars.
struct SECTION {
   const char *chords;       // four chords, one a bar: "Am F C G"
   const char *drums;        // 64 steps: k kick, s snare, h hat, . nothing
   BASS_STYLE bass;
   const char *lead;         // lead line ("A-2/4 ..."), or nullptr
   int lead_volume;          // 0 to 64, or -1 for the instrument's own
   int arp_step;             // rows per arpeggio note, 0 for none
   const char *counter;      // a pluck line in place of the arpeggio, or nullptr
   int backing_volume;       // bass and arpeggio, 0 to 64, or -1 for their own
};

// Deterministic noise: a 32-bit linear congruential generator.
static uint32_t noise_state = 0x6b783532u;

// Next noise value in -1 to 1.
static double noise()
{
   noise_state = noise_state * 1664525u + 1013904223u;
   return (noise_state >> 8) / 8388608.0 - 1.0;
}

// Scales a waveform so its peak reaches 120 and rounds it to 8 bits.
static std::vector<signed char> to_bytes(const std::vector<double> &wave)
{
   double peak = 1e-9;
   for (double v : wave)
      peak = std::fmax(peak, std::fabs(v));
   std::vector<signed char> out;
   for (double v : wave)
      out.push_back(static_cast<signed char>(std::lrint(v / peak * 120.0)));
   if (out.size() % 2)
      out.push_back(0);
   return out;
}

// One cycle of a band-limited saw whose harmonics above `cutoff` fade.
static void add_saw_cycle(std::vector<double> &wave, int length, double cutoff, double level)
{
   for (int n = 0; n < length; n++) {
      double v = 0;
      for (int k = 1; k <= 16; k++)
         v += std::sin(2 * PI * k * n / length) / k / (1 + std::pow(k / cutoff, 4));
      wave.push_back(v * level);
   }
}

// Bass: 64-sample cycles whose filter closes over the attack, the last
// cycle looped for the sustain.
static INSTRUMENT make_bass()
{
   std::vector<double> wave;
   for (int c = 0; c < 16; c++)
      add_saw_cycle(wave, 64, 2.5 + 9 * std::exp(-c / 4.0), 0.8 + 0.2 * std::exp(-c / 3.0));
   add_saw_cycle(wave, 64, 2.5, 0.8);
   return {"kx52 bass", to_bytes(wave), 30, 16 * 64, 64};
}

// One cycle of a band-limited pulse of the given duty, rounded off a little.
static void add_pulse_cycle(std::vector<double> &wave, int length, double duty, double bright)
{
   for (int n = 0; n < length; n++) {
      double v = 0;
      for (int k = 1; k <= 12; k++) {
         double weight = std::sin(PI * k * duty) / k / (1 + std::pow(k / bright, 2));
         v += weight * std::cos(2 * PI * k * (double(n) / length - duty / 2));
      }
      wave.push_back(v);
   }
}

// Lead: a 32-sample pulse, bright at the attack, then a 64-cycle loop whose
// duty sweeps and returns, for a slow chorus-like movement.
static INSTRUMENT make_lead()
{
   std::vector<double> wave;
   for (int c = 0; c < 16; c++)
      add_pulse_cycle(wave, 32, 0.3, 5 + 10 * std::exp(-c / 5.0));
   for (int c = 0; c < 64; c++)
      add_pulse_cycle(wave, 32, 0.3 + 0.14 * std::sin(2 * PI * c / 64), 5);
   return {"kx52 lead", to_bytes(wave), 40, 16 * 32, 64 * 32};
}

// An instrument that plays once, with no loop. Its first word is silent:
// a tracker keeps replaying that word once such a sample has ended.
static INSTRUMENT one_shot(const char *name, std::vector<double> wave, int volume)
{
   wave[0] = wave[1] = 0;
   return {name, to_bytes(wave), volume, 0, 0};
}

// Pluck: 32-sample cycles whose upper harmonics die first, with a breath
// of noise at the strike; it fades to nothing, no loop.
static INSTRUMENT make_pluck()
{
   std::vector<double> wave;
   const int length = 96 * 32;
   for (int n = 0; n < length; n++) {
      double t = n / RATE_C3;
      double v = 0;
      for (int k = 1; k <= 10; k++)
         v += std::sin(2 * PI * k * n / 32) / std::pow(k, 0.8) * std::exp(-t * (4 + 1.5 * k * k));
      v += 0.25 * noise() * std::exp(-t * 300);
      wave.push_back(v * std::fmin(1.0, (length - n) / 256.0));
   }
   return one_shot("kx52 pluck", wave, 20);
}

// Kick, made for playing at C-2: a sine falling in pitch, and a click.
static INSTRUMENT make_kick()
{
   std::vector<double> wave;
   double phase = 0;
   for (int n = 0; n < int(0.3 * RATE_C2); n++) {
      double t = n / RATE_C2;
      phase += 2 * PI * (45 + 120 * std::exp(-t / 0.03)) / RATE_C2;
      double v = std::sin(phase) * std::exp(-t / 0.12) + 0.3 * noise() * std::exp(-n / 6.0);
      wave.push_back(std::tanh(1.6 * v));
   }
   return one_shot("kx52 kick", wave, 44);
}

// Snare, made for playing at C-3: two short tones under brightened noise.
static INSTRUMENT make_snare()
{
   std::vector<double> wave;
   double last = 0;
   for (int n = 0; n < int(0.22 * RATE_C3); n++) {
      double t = n / RATE_C3;
      double tone = 0.6 * std::sin(2 * PI * 185 * t) * std::exp(-t / 0.05) +
                    0.3 * std::sin(2 * PI * 330 * t) * std::exp(-t / 0.03);
      double white = noise();
      double bright = white - 0.6 * last;   // tilts the noise toward the highs
      last = white;
      wave.push_back(tone + 0.7 * bright * std::exp(-t / 0.07));
   }
   return one_shot("kx52 snare", wave, 38);
}

// Closed hat, made for playing at C-3: twice-differenced noise, very short.
static INSTRUMENT make_hat()
{
   std::vector<double> wave;
   double a = 0, b = 0;
   for (int n = 0; n < int(0.07 * RATE_C3); n++) {
      double white = noise();
      double v = white - 2 * a + b;
      b = a;
      a = white;
      wave.push_back(v * std::exp(-n / RATE_C3 / 0.018));
   }
   return one_shot("kx52 hat", wave, 16);
}

// Writes one pattern cell: instrument (0 for none), note index 0..35 or -1,
// effect and parameter.
static void put_cell(PATTERN &p, int row, int channel, int instrument, int note, int effect, int param)
{
   unsigned char *cell = &p[(row * CHANNELS + channel) * 4];
   int period = note >= 0 ? PERIODS[note] : 0;
   cell[0] = static_cast<unsigned char>((instrument & 0xF0) | (period >> 8));
   cell[1] = static_cast<unsigned char>(period & 0xFF);
   cell[2] = static_cast<unsigned char>(((instrument & 0x0F) << 4) | effect);
   cell[3] = static_cast<unsigned char>(param);
}

// Writes a note at `volume` (a Cxx command), or at the instrument's own
// volume when that is -1.
static void put_note(PATTERN &p, int row, int channel, int instrument, int note, int volume)
{
   put_cell(p, row, channel, instrument, note, volume >= 0 ? 0xC : 0, volume >= 0 ? volume : 0);
}

// Note index from a tracker name such as "A-2" or "G#1"; -1 if malformed.
static int parse_note(const std::string &name)
{
   static const int PITCH[7] = {9, 11, 0, 2, 4, 5, 7};   // A B C D E F G
   if (name.size() != 3 || name[0] < 'A' || name[0] > 'G' || name[2] < '1' || name[2] > '3')
      return -1;
   int pitch = PITCH[name[0] - 'A'] + (name[1] == '#' ? 1 : 0);
   return (name[2] - '1') * 12 + pitch;
}

// Places a line of "NOTE/ROWS" tokens ("---" rests) on a channel. Long
// notes get a delayed vibrato; volume -1 keeps the instrument's own.
// Returns the rows filled, or -1 on a malformed line.
static int place_line(PATTERN &p, int channel, int instrument, const char *line, int volume, bool vibrato)
{
   int row = 0;
   char name[4];
   int rows, used;
   while (std::sscanf(line, " %3s/%d%n", name, &rows, &used) == 2 && rows > 0) {
      line += used;
      int note = parse_note(name);
      if (row + rows > ROWS || (note < 0 && std::strcmp(name, "---") != 0))
         return -1;
      if (note < 0)
         put_cell(p, row, channel, 0, -1, 0xC, 0);
      else
         put_note(p, row, channel, instrument, note, volume);
      for (int k = 2; vibrato && note >= 0 && rows >= 6 && k < rows; k++)
         put_cell(p, row + k, channel, 0, -1, 0x4, 0x43);
      row += rows;
   }
   return row;
}

// Root pitch class (0 = C) and whether the chord is minor, from "Am", "F".
static bool parse_chord(const std::string &name, int &root, bool &minor)
{
   std::string note = name.substr(0, 1) + (name.size() > 1 && name[1] == '#' ? "#" : "-") + "1";
   root = parse_note(note);
   minor = name.back() == 'm';
   return root >= 0;
}

// Reads the section's four chords; false when there are not four.
static bool read_chords(const char *text, int roots[4], bool minors[4])
{
   char names[4][4];
   if (std::sscanf(text, "%3s %3s %3s %3s", names[0], names[1], names[2], names[3]) != 4)
      return false;
   for (int bar = 0; bar < 4; bar++)
      if (!parse_chord(names[bar], roots[bar], minors[bar]))
         return false;
   return true;
}

// A bar of bass in octave one: eighths on the root, with octave and fifth
// jumps in the busier style, or a half-time figure; -1 volume for its own.
static void place_bass_bar(PATTERN &p, int bar, int root, BASS_STYLE style, int volume)
{
   static const int OCTAVES[8] = {0, 0, 12, 0, 0, 0, 12, 7};
   static const int HALF[3][2] = {{0, 0}, {6, 0}, {12, 12}};
   int start = bar * ROWS_PER_BAR;
   if (style == BASS_HALF) {
      for (const auto &step : HALF)
         put_note(p, start + step[0], CH_BASS, BASS, root + step[1], volume);
      return;
   }
   for (int k = 0; k < 8; k++)
      put_note(p, start + 2 * k, CH_BASS, BASS, root + (style == BASS_OCTAVES ? OCTAVES[k] : 0),
               volume);
}

// A bar of pluck arpeggio in octave two: root, third, fifth, octave, back;
// -1 volume for its own.
static void place_arp_bar(PATTERN &p, int bar, int root, bool minor, int step, int volume)
{
   const int tones[6] = {0, minor ? 3 : 4, 7, 12, 7, minor ? 3 : 4};
   for (int k = 0; k * step < ROWS_PER_BAR; k++)
      put_note(p, bar * ROWS_PER_BAR + k * step, CH_ARP, PLUCK, 12 + root + tones[k % 6], volume);
}

// Drum steps, one a row.
static bool place_drums(PATTERN &p, const char *steps)
{
   if (std::strlen(steps) != ROWS)
      return false;
   for (int row = 0; row < ROWS; row++) {
      char s = steps[row];
      if (s == 'k')
         put_cell(p, row, CH_DRUMS, KICK, 12, 0, 0);   // C-2: made at that rate
      else if (s == 's' || s == 'h')
         put_cell(p, row, CH_DRUMS, s == 's' ? SNARE : HAT, 24, 0, 0);
   }
   return true;
}

// Builds one pattern from its section; false when the score is malformed.
static bool build_pattern(const SECTION &s, PATTERN &p)
{
   int roots[4];
   bool minors[4];
   p.fill(0);
   if (!read_chords(s.chords, roots, minors) || !place_drums(p, s.drums))
      return false;
   for (int bar = 0; bar < 4; bar++) {
      place_bass_bar(p, bar, roots[bar], s.bass, s.backing_volume);
      if (s.arp_step > 0)
         place_arp_bar(p, bar, roots[bar], minors[bar], s.arp_step, s.backing_volume);
   }
   if (s.lead && place_line(p, CH_LEAD, LEAD, s.lead, s.lead_volume, true) != ROWS)
      return false;
   return !s.counter || place_line(p, CH_ARP, PLUCK, s.counter, -1, false) == ROWS;
}

// The tune: A minor, 125 BPM, four bars a pattern. After the intro a loop
// of sixteen patterns, 123 s, in which only the turn comes back (it closes
// both halves): the theme and its answer, a lift, a break, a second theme
// on the relative major's chords, a breakdown without drums, a build, the
// theme again an octave higher, a third theme on a falling progression,
// the lift at its loudest, the theme's return, and the turn into the loop.
static const char *const DRUMS_INTRO =
   "k...h...k...h..." "k...h...k...h..." "k...h...k...h..." "k...h...k.s.s.ss";
static const char *const DRUMS_FULL =
   "k.h.s.h.k.h.s.h." "k.h.s.h.k.h.s.h." "k.h.s.h.k.h.s.h." "k.h.s.h.k.hks.ss";
static const char *const DRUMS_DRIVE =
   "k.h.s.h.k.h.s.hh" "k.h.s.h.k.h.s.hh" "k.h.s.h.k.h.s.hh" "k.h.s.hks.s.ssss";
static const char *const DRUMS_BREAK =
   "..h.s.h...h.s.h." "..h.s.h...h.s.h." "..h.s.h...h.s.h." "k.h.s.h.k.s.ssss";
static const char *const DRUMS_SHUFFLE =
   "k..hs.h.k.hks.h." "k..hs.h.k.hks.h." "k..hs.h.k.hks.h." "k..hs.h.k.s.s.ss";
static const char *const DRUMS_NONE =
   "................" "................" "................" "................";
static const char *const DRUMS_BUILD =
   "k.......k......." "k...k...k...k..." "k.h.k.h.k.h.k.h." "s.s.s.s.ssssssss";

static const char *const MELODY_A =
   "A-2/3 C-3/3 E-3/2 D-3/2 C-3/2 B-2/2 C-3/2  A-2/6 G-2/2 A-2/2 C-3/2 F-3/4 "
   "E-3/3 D-3/3 C-3/2 G-2/4 C-3/2 E-3/2  D-3/6 B-2/2 G-2/4 ---/2 B-2/2";
static const char *const MELODY_A2 =
   "A-2/3 C-3/3 E-3/2 G-3/4 E-3/2 D-3/2  C-3/6 A-2/2 F-3/4 E-3/2 C-3/2 "
   "E-3/2 G-3/4 E-3/2 C-3/3 D-3/3 E-3/2  D-3/3 C-3/3 B-2/2 G-2/4 B-2/2 D-3/2";
static const char *const MELODY_A3 =
   "E-3/2 A-3/4 G-3/2 E-3/3 D-3/3 C-3/2  C-3/6 A-2/2 C-3/2 F-3/2 A-3/4 "
   "G-3/3 E-3/3 C-3/2 E-3/4 G-3/2 A-3/2  B-3/6 A-3/2 G-3/4 D-3/4";
static const char *const MELODY_A4 =
   "A-3/3 G-3/3 E-3/2 C-3/4 D-3/2 E-3/2  F-3/6 E-3/2 C-3/4 A-2/4 "
   "G-3/4 E-3/2 G-3/2 C-3/4 E-3/4  G#3/6 E-3/2 B-2/4 G#2/4";
static const char *const MELODY_B =
   "A-3/6 G-3/2 F-3/4 E-3/4  D-3/6 E-3/2 G-3/8  B-2/4 E-3/4 G-3/4 B-3/4  A-3/12 ---/4";
static const char *const MELODY_B2 =
   "A-3/6 G-3/2 F-3/4 A-3/4  B-3/6 A-3/2 G-3/4 D-3/4  E-3/4 G#2/4 B-2/4 D-3/4  E-3/8 D-3/4 B-2/4";
static const char *const MELODY_B3 =
   "C-3/2 F-3/2 A-3/6 G-3/2 F-3/2 E-3/2  D-3/2 G-3/2 B-3/6 A-3/2 G-3/4 "
   "E-3/4 G-3/4 B-3/4 G-3/4  A-3/12 ---/4";
static const char *const MELODY_C =
   "D-3/4 F-3/2 A-3/4 G-3/2 F-3/2 E-3/2  D-3/6 B-2/2 D-3/2 G-3/6 "
   "E-3/4 G-3/2 C-3/4 D-3/2 E-3/2 G-3/2  A-3/8 E-3/4 C-3/4";
static const char *const MELODY_C2 =
   "F-3/4 A-3/2 D-3/4 E-3/2 F-3/2 A-3/2  G-3/6 F-3/2 D-3/4 B-2/4 "
   "E-3/3 G-3/3 B-3/2 A-3/4 G-3/4  G#3/8 ---/2 B-2/2 E-3/2 G#2/2";
static const char *const MELODY_D =
   "G-3/6 E-3/2 C-3/4 D-3/2 E-3/2  D-3/6 B-2/2 G-2/4 A-2/2 B-2/2 "
   "C-3/6 A-2/2 E-2/4 A-2/2 C-3/2  B-2/8 G-2/4 E-2/4";
static const char *const MELODY_D2 =
   "A-2/4 C-3/2 F-3/6 E-3/2 D-3/2  E-3/6 C-3/2 G-2/8 "
   "F-3/4 E-3/2 D-3/2 A-2/4 D-3/4  E-3/8 D-3/4 B-2/4";
static const char *const RISE =
   "C-3/4 A-2/4 F-2/4 A-2/4  D-3/4 B-2/4 G-2/4 B-2/4  E-3/4 C-3/4 A-2/4 C-3/4 "
   "E-3/2 A-3/2 E-3/2 A-3/2 B-3/2 A-3/2 G-3/2 E-3/2";
static const char *const PAD_A = "C-3/16 A-2/16 G-2/16 B-2/16";
static const char *const PAD_LOW = "A-2/16 G-2/16 F-2/16 G#2/16";

static const SECTION SECTIONS[] = {
   {"Am F C G", DRUMS_INTRO, BASS_PLAIN, nullptr, -1, 2, nullptr, -1},        // 0 intro
   {"Am F C G", DRUMS_FULL, BASS_OCTAVES, MELODY_A, -1, 2, nullptr, -1},      // 1 theme
   {"Am F C G", DRUMS_FULL, BASS_OCTAVES, MELODY_A2, -1, 2, nullptr, -1},     // 2 answer
   {"F G Em Am", DRUMS_DRIVE, BASS_OCTAVES, MELODY_B, -1, 1, nullptr, -1},    // 3 lift
   {"F G E E", DRUMS_DRIVE, BASS_OCTAVES, MELODY_B2, -1, 1, nullptr, -1},     // 4 turn
   {"Am F C G", DRUMS_BREAK, BASS_HALF, PAD_A, 20, 0, MELODY_A, -1},          // 5 break
   {"Dm G C Am", DRUMS_SHUFFLE, BASS_PLAIN, MELODY_C, -1, 4, nullptr, -1},    // 6 second theme
   {"Dm G Em E", DRUMS_SHUFFLE, BASS_OCTAVES, MELODY_C2, -1, 2, nullptr, -1}, // 7 its answer
   {"F Em Dm E", DRUMS_NONE, BASS_HALF, PAD_LOW, 22, 4, nullptr, 22},         // 8 breakdown
   {"F G Am Am", DRUMS_BUILD, BASS_PLAIN, RISE, -1, 2, nullptr, 24},          // 9 build
   {"Am F C G", DRUMS_DRIVE, BASS_OCTAVES, MELODY_A3, -1, 1, nullptr, -1},    // 10 theme, higher
   {"Am F C E", DRUMS_DRIVE, BASS_OCTAVES, MELODY_A4, -1, 1, nullptr, -1},    // 11 its answer
   {"C G Am Em", DRUMS_FULL, BASS_PLAIN, MELODY_D, -1, 2, nullptr, -1},       // 12 third theme
   {"F C Dm E", DRUMS_FULL, BASS_OCTAVES, MELODY_D2, -1, 2, nullptr, -1},     // 13 its answer
   {"F G Em Am", DRUMS_DRIVE, BASS_OCTAVES, MELODY_B3, -1, 1, nullptr, -1},   // 14 lift, loudest
   {"Am F C G", DRUMS_SHUFFLE, BASS_OCTAVES, MELODY_A, -1, 4, nullptr, -1},   // 15 theme returns
};

static const int ORDERS[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 4};

// Appends a big-endian 16-bit word.
static void put_word(std::vector<unsigned char> &out, int value)
{
   out.push_back(static_cast<unsigned char>(value >> 8));
   out.push_back(static_cast<unsigned char>(value & 0xFF));
}

// Appends text padded with zeros to a fixed size.
static void put_text(std::vector<unsigned char> &out, const char *text, size_t size)
{
   size_t length = std::strlen(text);
   for (size_t k = 0; k < size; k++)
      out.push_back(k < length ? static_cast<unsigned char>(text[k]) : 0);
}

// Appends the 30-byte slot of one instrument, or an empty one.
static void put_sample_slot(std::vector<unsigned char> &out, const INSTRUMENT *in)
{
   put_text(out, in ? in->name : "", 22);
   put_word(out, in ? int(in->data.size() / 2) : 0);
   out.push_back(0);   // finetune
   out.push_back(static_cast<unsigned char>(in ? in->volume : 0));
   bool loops = in && in->loop_length > 0;
   put_word(out, loops ? in->loop_start / 2 : 0);
   put_word(out, loops ? in->loop_length / 2 : 1);   // one word means no loop
}

// Lays out the whole module: header, order table, patterns, sample data.
static std::vector<unsigned char> build_module(const std::vector<INSTRUMENT> &instruments,
                                               const std::vector<PATTERN> &patterns)
{
   std::vector<unsigned char> out;
   put_text(out, "tapeswirl", 20);
   for (int k = 0; k < SAMPLE_SLOTS; k++)
      put_sample_slot(out, k < int(instruments.size()) ? &instruments[k] : nullptr);
   int order_count = int(sizeof ORDERS / sizeof ORDERS[0]);
   out.push_back(static_cast<unsigned char>(order_count));
   out.push_back(SONG_RESTART);
   for (int k = 0; k < 128; k++)
      out.push_back(static_cast<unsigned char>(k < order_count ? ORDERS[k] : 0));
   put_text(out, "M.K.", 4);
   for (const PATTERN &p : patterns)
      out.insert(out.end(), p.begin(), p.end());
   for (const INSTRUMENT &in : instruments)
      for (signed char v : in.data)
         out.push_back(static_cast<unsigned char>(v));
   return out;
}

// Writes the bytes to path; false on any failure.
static bool write_file(const char *path, const std::vector<unsigned char> &bytes)
{
   FILE *f = std::fopen(path, "wb");
   if (!f)
      return false;
   bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
   return std::fclose(f) == 0 && ok;
}

// Builds the instruments and patterns, writes the module and checks it.
int main(int argc, char **argv)
{
   if (argc != 2) {
      std::fprintf(stderr, "usage: make_music OUTPUT_PATH\n");
      return 2;
   }
   std::vector<INSTRUMENT> instruments = {make_bass(), make_lead(), make_pluck(),
                                          make_kick(), make_snare(), make_hat()};
   std::vector<PATTERN> patterns;
   for (const SECTION &s : SECTIONS) {
      patterns.emplace_back();
      if (!build_pattern(s, patterns.back())) {
         std::fprintf(stderr, "make_music: pattern %zu is malformed\n", patterns.size() - 1);
         return 1;
      }
   }
   if (!write_file(argv[1], build_module(instruments, patterns))) {
      std::fprintf(stderr, "make_music: cannot write %s\n", argv[1]);
      return 1;
   }
   // The game refuses what the check refuses, so the generator does too.
   if (!check_module_file(argv[1])) {
      std::fprintf(stderr, "make_music: %s fails the module check\n", argv[1]);
      return 1;
   }
   return 0;
}
