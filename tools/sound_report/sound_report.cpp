// sound_report SOUNDS_DAT MODULE [WAV_FOLDER]: measures the game's sound as
// a player hears it and prints one "name value" line per figure
// (docs/sound.md); with a folder, also writes what it measured there as
// WAV files to listen to or to look at.
// sound_report --capture RAW FROM TO: the loudness and peak of seconds FROM
// to TO of a capture of the game's output (unsigned 16-bit little-endian
// stereo at 44100 Hz, as tests/e2e/lib/sound.sh records it).
// sound_report --match RAW WAV: how many frames of the capture, from its
// first sound on, equal those of a WAV this tool wrote, from its first sound.
//
// The module is played through DUMB's Allegro player and the effects with
// play_sample, with the game's settings, and Allegro's own mixer mixes them
// (offline_mixer.cpp), so voice limits and voice stealing are the game's.
#include <aldumb.h>
#include <allegro.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "loudness.h"
#include "music_form.h"
#include "offline_mixer.h"

// Objects of sounds.dat, and how the game plays them.
enum { WIN, LOSS, HIT, SHOT, EFFECTS };
static const char *const EFFECT_NAMES[EFFECTS] = {"win", "loss", "hit", "shot"};
static const int TICK_HZ = 60;
static const int HITS_PER_HIT = 8;
static const int CENTRE = 128;

static DATAFILE *sounds;
static DUH *music;
static const char *wav_folder;

// One play_sample call, at a frame of the mix.
struct EVENT {
   long frame;
   int effect, volume, pan, frequency;
};

// Stand-ins for the game's rand() draws: the C standard's example
// generator, from a fixed seed, so every report is the same.
static unsigned draw_state = 1;
static int draw(int modulus)
{
   draw_state = draw_state * 1103515245u + 12345u;
   return int((draw_state >> 16) & 0x7FFF) % modulus;
}

// A shot or hit as the game starts it: frequency drawn first, then volume.
static EVENT varied(long frame, int effect)
{
   int frequency = draw(400) + 800;
   int volume = draw(20) + 10;
   return {frame, effect, volume, CENTRE, frequency};
}

// Mixes `seconds` of sound: the music (or, silent, its stream alone, which
// still holds its voice) and the events, fragment by fragment, feeding the
// music after every fragment as the game's loop does.
static STEREO mix(double seconds, bool with_music, const std::vector<EVENT> &events)
{
   STEREO out;
   AL_DUH_PLAYER *player = al_start_duh(music, 1, 0, with_music ? 1.0f : 0.0f, 4096, 22050);
   long start = mixed_frames(), frames = long(seconds * MIX_RATE);
   size_t next = 0;
   while (mixed_frames() - start < frames) {
      long now = mixed_frames() - start;
      for (; next < events.size() && events[next].frame <= now; next++) {
         const EVENT &e = events[next];
         play_sample((SAMPLE *)sounds[e.effect].dat, e.volume, e.pan, e.frequency, 0);
      }
      al_poll_duh(player);
      mix_fragment(out);
   }
   al_stop_duh(player);
   for (int k = 0; k < EFFECTS; k++)
      stop_sample((SAMPLE *)sounds[k].dat);
   return out;
}

// Frames that effect k lasts when played at `frequency` (thousandths).
static long played_frames(int effect, int frequency)
{
   SAMPLE *s = (SAMPLE *)sounds[effect].dat;
   return long(double(s->len) * MIX_RATE * 1000.0 / (double(s->freq) * frequency));
}

// Writes s as WAV_FOLDER/NAME.wav, 16-bit stereo, when a folder was given.
static void keep(const char *name, const STEREO &s)
{
   if (!wav_folder)
      return;
   std::string path = std::string(wav_folder) + "/" + name + ".wav";
   FILE *f = std::fopen(path.c_str(), "wb");
   if (!f)
      return;
   auto put = [f](uint32_t v, int bytes) {
      for (int k = 0; k < bytes; k++)
         std::fputc(int(v >> (8 * k)) & 0xFF, f);
   };
   uint32_t data = uint32_t(s.size() * 2);
   std::fputs("RIFF", f), put(36 + data, 4), std::fputs("WAVEfmt ", f);
   put(16, 4), put(1, 2), put(2, 2), put(MIX_RATE, 4), put(MIX_RATE * 4, 4), put(4, 2), put(16, 2);
   std::fputs("data", f), put(data, 4);
   for (short v : s)
      put(uint16_t(v), 2);
   std::fclose(f);
}

// Prints one figure, to a tenth.
static void print(const char *name, double value)
{
   std::printf("%s %.1f\n", name, value);
}

// Peak, RMS, DC mean and length of the stored samples, as 16-bit signed.
static void report_samples(void)
{
   for (int k = 0; k < EFFECTS; k++) {
      SAMPLE *s = (SAMPLE *)sounds[k].dat;
      if (s->bits != 16 || s->stereo || s->len == 0)
         continue;   // the game's samples are 16-bit mono
      const unsigned short *data = (const unsigned short *)s->data;
      double sum = 0, square = 0;
      int top = 0;
      for (unsigned long n = 0; n < s->len; n++) {
         int v = int(data[n]) - 0x8000;
         sum += v, square += double(v) * v, top = std::max(top, std::abs(v));
      }
      std::printf("sample_%s_peak_dbfs %.1f\n", EFFECT_NAMES[k], to_db(top / 32768.0));
      std::printf("sample_%s_rms_dbfs %.1f\n", EFFECT_NAMES[k],
                  to_db(std::sqrt(square / s->len) / 32768.0));
      std::printf("sample_%s_mean_lsb %.1f\n", EFFECT_NAMES[k], sum / s->len);
      std::printf("sample_%s_seconds %.2f\n", EFFECT_NAMES[k], double(s->len) / s->freq);
   }
}

// The largest step between neighbouring left-channel samples within 5 ms
// of `frame`: a click at a pattern boundary shows as a step larger than the
// drums' own attacks there.
static int step_near(const STEREO &s, long frame)
{
   int top = 0;
   long reach = MIX_RATE / 200;
   for (long n = std::max(1L, frame - reach); n < frame + reach && 2 * n < (long)s.size(); n++)
      top = std::max(top, std::abs(s[2 * n] - s[2 * n - 2]));
   return top;
}

// The frame at `seconds`.
static long at(double seconds)
{
   return long(seconds * MIX_RATE);
}

// Figures of the music alone; returns its loudness over the whole song.
static double report_music(const MUSIC_FORM &form)
{
   double song = form.orders * form.order_seconds;
   STEREO m = mix(song + 10, true, {});
   keep("music", m);
   double level = gated_loudness(m, {0, at(song)});
   std::printf("music_signature %s\nmusic_tempo_changes %d\n", form.signature.c_str(),
               form.tempo_changes);
   print("music_intro_seconds", form.restart * form.order_seconds);
   print("music_loop_seconds", (form.orders - form.restart) * form.order_seconds);
   print("music_unique_bars_percent", 100.0 * form.unique_loop_bars / form.loop_bars);
   print("music_first_repeat_seconds", form.first_repeat);
   std::printf("music_progressions %d\n", form.progressions);
   print("music_loudness_lufs", level);
   print("music_intro_lufs", gated_loudness(m, {0, at(form.restart * form.order_seconds)}));
   print("music_peak_dbfs", peak_db(m, {0, long(m.size() / 2)}));
   long first = 0;
   while (2 * first < (long)m.size() && std::abs(m[2 * first]) <= 64
          && std::abs(m[2 * first + 1]) <= 64)
      first++;
   print("music_first_sound_ms", 1000.0 * first / MIX_RATE);
   double lowest = 0, highest = -120;
   for (int o = form.restart; o < form.orders; o++) {
      double l = gated_loudness(m, {at(o * form.order_seconds), at((o + 1) * form.order_seconds)});
      std::printf("music_section_%02d_lufs %.1f\n", o, l);
      lowest = std::min(lowest, l), highest = std::max(highest, l);
   }
   print("music_section_spread_db", highest - lowest);
   int ordinary = 0;
   for (int o = 1; o < form.orders; o++)
      ordinary = std::max(ordinary, step_near(m, at(o * form.order_seconds)));
   print("music_boundary_step", ordinary);
   print("music_seam_step", step_near(m, at(song)));
   return level;
}

// Space held over the whole song, hits in two ticks of three, with the
// player and the hits in the middle of the field.
static std::vector<EVENT> space_held(double seconds)
{
   std::vector<EVENT> events;
   draw_state = 1;
   for (long tick = 0; tick < long(seconds * TICK_HZ); tick++) {
      long frame = tick * MIX_RATE / TICK_HZ;
      events.push_back(varied(frame, SHOT));
      for (int k = 0; tick % 3 != 2 && k < HITS_PER_HIT; k++)
         events.push_back(varied(frame, HIT));
   }
   return events;
}

// Loudness of events played alone over `frames` from their start.
static double alone(const char *name, const std::vector<EVENT> &events, long frames)
{
   long start = events.front().frame;
   STEREO s = mix(double(start + frames) / MIX_RATE + 0.1, false, events);
   keep(name, s);
   return loudness(s, {start, start + frames});
}

// Figures of the effects as the game plays them, against the music.
static void report_mix(const MUSIC_FORM &form, double music_level)
{
   double song = form.orders * form.order_seconds;
   std::vector<EVENT> script = space_held(song);
   STEREO effects = mix(song, false, script);
   STEREO both = mix(song, true, script);
   keep("space_held", both);
   print("mix_effects_vs_music_db", gated_loudness(effects, {0, at(song)}) - music_level);
   print("mix_gain_over_music_db", gated_loudness(both, {0, at(song)}) - music_level);
   print("mix_peak_dbfs", peak_db(both, {0, long(both.size() / 2)}));
   print("mix_clipped_samples", clipped_samples(both));
   const long START = MIX_RATE / 10;
   print("shot_vs_music_db",
         alone("shot", {{START, SHOT, 29, CENTRE, 1000}}, played_frames(SHOT, 1000)) - music_level);
   std::vector<EVENT> burst;
   draw_state = 1;
   for (int k = 0; k < HITS_PER_HIT; k++)
      burst.push_back(varied(START, HIT));
   print("hit_burst_vs_music_db",
         alone("hit_burst", burst, played_frames(HIT, 1000)) - music_level);
   double win = alone("win", {{START, WIN, 255, CENTRE, 1000}}, played_frames(WIN, 1000));
   double loss = alone("loss", {{START, LOSS, 255, CENTRE, 200}}, played_frames(LOSS, 200));
   print("win_vs_music_db", win - music_level);
   print("loss_vs_music_db", loss - music_level);
   print("win_minus_loss_db", win - loss);
   std::printf("win_played_seconds %.2f\n", double(played_frames(WIN, 1000)) / MIX_RATE);
   std::printf("loss_played_seconds %.2f\n", double(played_frames(LOSS, 200)) / MIX_RATE);
}

// The three strongest pitch classes of the win's last half second, named
// from A upward: "A C E" for the tonic chord of A minor.
static void report_win_chord(void)
{
   static const char *const NAMES[12] = {"A",  "A#", "B", "C",  "C#", "D",
                                         "D#", "E",  "F", "F#", "G",  "G#"};
   const double PI = 3.14159265358979323846;
   SAMPLE *s = (SAMPLE *)sounds[WIN].dat;
   const unsigned short *data = (const unsigned short *)s->data;
   long length = std::min(long(s->freq / 2), long(s->len)), first = long(s->len) - length;
   double chroma[12] = {0};
   for (int note = 0; note < 48; note++) {   // A2 (110 Hz) to G#6
      double w = 2 * PI * 110.0 * std::pow(2.0, note / 12.0) / s->freq, re = 0, im = 0;
      for (long n = 0; n < length; n++) {
         double v = int(data[first + n]) - 0x8000;
         re += v * std::cos(w * n), im += v * std::sin(w * n);
      }
      chroma[note % 12] += re * re + im * im;
   }
   bool chosen[12] = {false};
   for (int k = 0; k < 3; k++) {
      int best = -1;
      for (int c = 0; c < 12; c++)
         if (!chosen[c] && (best < 0 || chroma[c] > chroma[best]))
            best = c;
      chosen[best] = true;
   }
   std::printf("win_final_chord");
   for (int c = 0; c < 12; c++)
      if (chosen[c])
         std::printf(" %s", NAMES[c]);
   std::printf("\n");
}

// Reads 16-bit little-endian values from `skip` bytes into a file on,
// unsigned (a capture) or signed (a WAV); empty when it cannot be read.
static STEREO read_frames(const char *path, long skip, bool is_unsigned)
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
static int report_match(const char *raw, const char *wav)
{
   const long WAV_HEADER = 44;
   STEREO a = read_frames(raw, 0, true), b = read_frames(wav, WAV_HEADER, false);
   long i = 2 * first_sound(a), j = 2 * first_sound(b), same = 0;
   while (i + 1 < (long)a.size() && j + 1 < (long)b.size() && a[i] == b[j] && a[i + 1] == b[j + 1])
      i += 2, j += 2, same++;
   print("match_frames", same);
   print("match_reference_frames", double(b.size() / 2 - first_sound(b)));
   return 0;
}

// Figures of a stretch of a raw capture; 1 when it cannot be read.
static int report_capture(const char *path, double from, double to)
{
   STEREO s = read_frames(path, 0, true);
   if (s.empty())
      return 1;
   SPAN span = {std::min(at(from), long(s.size() / 2)), std::min(at(to), long(s.size() / 2))};
   print("capture_seconds", double(span.last - span.first) / MIX_RATE);
   print("capture_loudness_lufs", gated_loudness(s, span));
   print("capture_peak_dbfs", peak_db(s, span));
   print("capture_clipped_samples",
         clipped_samples(STEREO(s.begin() + 2 * span.first, s.begin() + 2 * span.last)));
   return 0;
}

int main(int argc, char **argv)
{
   if (argc == 5 && std::string(argv[1]) == "--capture")
      return report_capture(argv[2], std::atof(argv[3]), std::atof(argv[4]));
   if (argc == 4 && std::string(argv[1]) == "--match")
      return report_match(argv[2], argv[3]);
   if (argc != 3 && argc != 4) {
      std::fprintf(stderr, "usage: sound_report SOUNDS_DAT MODULE [WAV_FOLDER]\n"
                           "       sound_report --capture RAW FROM TO\n"
                           "       sound_report --match RAW WAV\n");
      return 2;
   }
   wav_folder = argc == 4 ? argv[3] : nullptr;
   MUSIC_FORM form;
   if (!install_offline_sound() || !read_music_form(argv[2], form)) {
      std::fprintf(stderr, "sound_report: no offline sound, or %s unreadable\n", argv[2]);
      return 1;
   }
   dumb_register_stdfiles();
   sounds = load_datafile(argv[1]);
   music = dumb_load_mod(argv[2]);
   if (!sounds || !music) {
      std::fprintf(stderr, "sound_report: cannot load %s or %s\n", argv[1], argv[2]);
      return 1;
   }
   report_samples();
   report_win_chord();
   report_mix(form, report_music(form));
   return 0;
}
