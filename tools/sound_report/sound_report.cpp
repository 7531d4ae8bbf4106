// sound_report SOUNDS_DAT MODULE [WAV_FOLDER]: measures the game's sound as
// a player hears it and prints one "name value" line per figure
// (docs/sound.md); with a folder, also writes what it measured there as
// WAV files to listen to or to look at.
// sound_report --capture RAW FROM TO: the loudness and peak of seconds FROM
// to TO of a capture of the game's output (unsigned 16-bit little-endian
// stereo at 44100 Hz, as tests/e2e/lib/sound.sh records it).
// sound_report --field TEXT: writes the field shaped like source code that
// the sweep is measured on, as a text for the game.
// sound_report --whole RAW WAV: whether the sound of a WAV this tool wrote
// (win.wav, loss.wav) plays whole in a capture where others sound with it.
// sound_report --match RAW WAV: how many frames of the capture, from its
// first sound on, equal those of a WAV this tool wrote, from its first sound.
//
// The sound is installed, the samples loaded and the music started by the
// game's own calls, held fire is played by the game's own tick, and
// Allegro's own mixer mixes it all (offline_mixer.cpp), so the voices, the
// volume per voice and voice stealing are the game's.
#include <aldumb.h>
#include <allegro.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "captures.h"
#include "held_fire.h"
#include "loudness.h"
#include "music_form.h"
#include "offline_mixer.h"
#include "sound/effects.h"
#include "sound/music.h"
#include "state/game_state.h"

// Objects of sounds.dat, and how the game plays them.
enum { WIN, LOSS, HIT, SHOT, EFFECTS };
static const char *const EFFECT_NAMES[EFFECTS] = {"win", "loss", "hit", "shot"};
static const int HITS_PER_HIT = 8;
static const int CENTRE = 128;

static DATAFILE *sounds;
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

// Starts the music as the game does (its loader, its player's channels,
// volume, buffer and rate); unless HEARD, the player is then silenced, its
// stream alone still holding its voice.
static AL_DUH_PLAYER *start_game_music(bool heard)
{
   start_music();
   if (game.music_player && !heard)
      al_duh_set_volume(game.music_player, 0.0f);
   return game.music_player;
}

// Stops and unloads the music start_game_music started.
static void stop_game_music(void)
{
   al_stop_duh(game.music_player);
   unload_duh(game.music);
   game.music_player = nullptr;
   game.music = nullptr;
}

// Mixes `seconds` of sound: the music (or, silent, its stream alone, which
// still holds its voice) and the events, fragment by fragment, feeding the
// music after every fragment as the game's loop does.
static STEREO mix(double seconds, bool with_music, const std::vector<EVENT> &events)
{
   STEREO out;
   AL_DUH_PLAYER *player = start_game_music(with_music);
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
   stop_game_music();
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

// Figures of the music alone, mixed into M; returns its loudness over the
// whole song.
static double report_music(const MUSIC_FORM &form, STEREO &m)
{
   double song = form.orders * form.order_seconds;
   m = mix(song + 10, true, {});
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

// Loudness of events played alone over `frames` from their start.
static double alone(const char *name, const std::vector<EVENT> &events, long frames)
{
   long start = events.front().frame;
   STEREO s = mix(double(start + frames) / MIX_RATE + 0.1, false, events);
   keep(name, s);
   return loudness(s, {start, start + frames});
}

// A share of a tally, in percent.
static double percent(long part, long whole)
{
   return whole > 0 ? 100.0 * double(part) / double(whole) : 0.0;
}

// Space held in one stance on TEXT, from HELD_FROM to HELD_TO seconds,
// its figures named held_NAME_...: the effects (mixed with the music's
// stream silent) against the music over the same stretch, the mix's peaks,
// and how many of the shots and hit sounds asked for played to their end.
static const double HELD_FROM = 2, HELD_TO = 30;
static void report_stance(const char *name, const STANCE &stance, TEXT text, const STEREO &music)
{
   SPAN span = {at(HELD_FROM), at(HELD_TO)};
   HELD_FIRE effects = play_held_fire(stance, text, HELD_FROM, HELD_TO, start_game_music(false));
   stop_game_music();
   HELD_FIRE both = play_held_fire(stance, text, HELD_FROM, HELD_TO, start_game_music(true));
   stop_game_music();
   std::string prefix = std::string("held_") + name + "_";
   auto figure = [&prefix](const char *what, double value) { print((prefix + what).c_str(), value); };
   keep((prefix + "mix").c_str(), both.sound);
   double music_level = gated_loudness(music, span), effects_level = gated_loudness(effects.sound, span);
   figure("effects_lufs", effects_level);
   figure("effects_vs_music_db", effects_level - music_level);
   figure("mix_gain_db", gated_loudness(both.sound, span) - music_level);
   figure("effects_range_lu", loudness_range(effects.sound, span));
   figure("true_peak_dbfs", true_peak_db(both.sound, span));
   figure("clipped_samples", clipped_samples(both.sound));
   figure("shots_whole_percent", percent(effects.shot.whole, effects.shots_asked));
   figure("hits_whole_percent", percent(effects.hit.whole, effects.hits_asked));
   figure("hits_unmixed_percent", percent(effects.hit.unmixed, effects.hits_asked));
   figure("hit_sounds_per_second", double(effects.hits_asked) / (HELD_TO - HELD_FROM));
}

// Space held at the centre, still and sweeping 100 pixels either way, on a
// field shaped like source code, and still at the centre and the left edge
// of a wall of targets in every cell, which a sweep across shows at its
// loudest.
static void report_held_fire(const STEREO &music)
{
   const int LINES = 1000;   // more than the 30 s measured bring in
   const TEXT CODE = {LINES, 1, true}, WALL = {LINES, 1, false};
   report_stance("centre", {"still", 320, 320}, WALL, music);
   report_stance("sweep", {"sweeping", 220, 420}, CODE, music);
   report_stance("left_edge", {"still", 0, 0}, WALL, music);
   report_stance("wall_sweep", {"sweeping", 220, 420}, WALL, music);
}

// The win and the loss with Space held at the centre throughout: the empty
// text, won after eight seconds, and 60 lines of "x", lost as soon as the
// first reaches the bottom, with hits up to the loss.
static void report_ends_under_fire(void)
{
   const STANCE CENTRE_STILL = {"centre", 320, 320};
   AL_DUH_PLAYER *silent = start_game_music(false);
   HELD_FIRE win = play_held_fire(CENTRE_STILL, {0, 0, false}, 0, 12, silent);
   HELD_FIRE loss = play_held_fire(CENTRE_STILL, {60, 'x', false}, 0, 14, silent);
   stop_game_music();
   keep("win_under_fire", win.sound);
   keep("loss_under_fire", loss.sound);
   std::printf("win_under_fire_whole %ld of %ld\n", win.win.whole, win.win.started);
   std::printf("loss_under_fire_whole %ld of %ld\n", loss.loss.whole, loss.loss.started);
}

// Figures of single effects as the game plays them, against the music.
static void report_effects(double music_level)
{
   const long START = MIX_RATE / 10;
   print("shot_vs_music_db",
         alone("shot", {{START, SHOT, 29, CENTRE, 1000}}, played_frames(SHOT, 1000)) - music_level);
   std::vector<EVENT> burst;
   draw_state = 1;
   for (int k = 0; k < HITS_PER_HIT; k++)
      burst.push_back(varied(START, HIT));
   long burst_frames = played_frames(HIT, 1000);
   STEREO hits = mix(double(START + burst_frames) / MIX_RATE + 0.1, false, burst);
   keep("hit_burst", hits);
   print("hit_burst_vs_music_db", loudness(hits, {START, START + burst_frames}) - music_level);
   print("hit_burst_above_300hz_percent",
         100.0 * share_above(hits, {START, START + burst_frames}, 300));
   double win = alone("win", {{START, WIN, 255, CENTRE, 1000}}, played_frames(WIN, 1000));
   double loss = alone("loss", {{START, LOSS, 255, CENTRE, 200}}, played_frames(LOSS, 200));
   print("win_vs_music_db", win - music_level);
   print("loss_vs_music_db", loss - music_level);
   print("win_minus_loss_db", win - loss);
   std::printf("win_played_seconds %.2f\n", double(played_frames(WIN, 1000)) / MIX_RATE);
   std::printf("loss_played_seconds %.2f\n", double(played_frames(LOSS, 200)) / MIX_RATE);
}

// How bright the win and the loss sound as played: the share of their
// energy above 1 kHz.
static void report_brightness(void)
{
   const long START = MIX_RATE / 10;
   STEREO win = mix(double(START + played_frames(WIN, 1000)) / MIX_RATE, false,
                    {{START, WIN, 255, CENTRE, 1000}});
   STEREO loss = mix(double(START + played_frames(LOSS, 200)) / MIX_RATE, false,
                     {{START, LOSS, 255, CENTRE, 200}});
   print("win_above_1khz_percent",
         100.0 * share_above(win, {START, START + played_frames(WIN, 1000)}, 1000));
   print("loss_above_1khz_percent",
         100.0 * share_above(loss, {START, START + played_frames(LOSS, 200)}, 1000));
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

// Writes the code-like field that the sweep is measured on, for the game.
static int write_field(const char *path)
{
   FILE *f = std::fopen(path, "w");
   if (!f)
      return 1;
   write_code_like_field(400, f);
   return std::fclose(f) != 0;
}

int main(int argc, char **argv)
{
   if (argc == 5 && std::string(argv[1]) == "--capture")
      return report_capture(argv[2], std::atof(argv[3]), std::atof(argv[4]));
   if (argc == 4 && std::string(argv[1]) == "--match")
      return report_match(argv[2], argv[3]);
   if (argc == 3 && std::string(argv[1]) == "--field")
      return write_field(argv[2]);
   if (argc == 4 && std::string(argv[1]) == "--whole")
      return report_whole(argv[2], argv[3]);
   if (argc != 3 && argc != 4) {
      std::fprintf(stderr, "usage: sound_report SOUNDS_DAT MODULE [WAV_FOLDER]\n"
                           "       sound_report --capture RAW FROM TO\n"
                           "       sound_report --match RAW WAV\n"
                           "       sound_report --field TEXT\n"
                           "       sound_report --whole RAW WAV\n");
      return 2;
   }
   wav_folder = argc == 4 ? argv[3] : nullptr;
   MUSIC_FORM form;
   if (!install_offline_sound() || !read_music_form(argv[2], form)) {
      std::fprintf(stderr, "sound_report: no offline sound, or %s unreadable\n", argv[2]);
      return 1;
   }
   // The game's own loaders, so the samples carry the ranks the game gives.
   register_music_files();
   game.sounds_path = argv[1];
   game.music_path = argv[2];
   load_sounds();
   sounds = game.sounds;
   bool playing = start_game_music(true) != nullptr;
   if (!sounds || !playing) {
      std::fprintf(stderr, "sound_report: cannot load %s or %s\n", argv[1], argv[2]);
      return 1;
   }
   stop_game_music();
   std::printf("mixer_voices %d\n", mixer_voices());
   report_samples();
   report_win_chord();
   report_brightness();
   STEREO music;
   double music_level = report_music(form, music);
   report_effects(music_level);
   report_held_fire(music);
   report_ends_under_fire();
   return 0;
}
