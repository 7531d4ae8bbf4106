// The game's logic driven as a player holding Space drives it, mixed
// offline: the shots, hits and end sounds are started by the game's own
// code with its own volumes, pans and pitches.
#include <allegro.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "held_fire.h"
#include "shell/loop.h"
#include "sound/effects.h"
#include "state/game_state.h"

static const int TICK_HZ = 60;

// The next number of a fixed generator, so every field is the same.
static unsigned next_draw(unsigned *state)
{
   *state = *state * 1103515245u + 12345u;
   return (*state >> 16) & 0x7FFF;
}

// One line shaped like source code, of FILL bytes and spaces: one line in
// five blank, the others indented zero to four steps, then words of two to
// eight bytes over 4 to 53 columns. Over the middle third of the window
// a quarter of the cells are filled, as in the game's own sources.
static void code_line(unsigned char *line, unsigned char fill, unsigned *state)
{
   std::memset(line, 0, FIELD_COLS);
   if (next_draw(state) % 5 == 0)
      return;
   int column = 0, indent = 3 * int(next_draw(state) % 5);
   for (; column < indent; column++)
      line[column] = ' ';
   int end = std::min(FIELD_COLS - 1, column + 4 + int(next_draw(state) % 50));
   while (column < end) {
      int word = 2 + int(next_draw(state) % 7);
      for (; word > 0 && column < end; word--)
         line[column++] = fill;
      if (column < end)
         line[column++] = ' ';
   }
}

// Fills the line table with TEXT.
static void lay_out(TEXT text)
{
   unsigned state = 1;
   std::memset(game.text_lines, 0, sizeof game.text_lines);
   for (int k = 0; k < text.lines; k++) {
      if (text.code_like)
         code_line(game.text_lines[k], text.fill, &state);
      else
         std::memset(game.text_lines[k], text.fill, FIELD_COLS - 1);
   }
   game.lines_left = text.lines;
}

// Writes the code-like field of LINES lines of control bytes, as a text
// file for the game.
void write_code_like_field(int lines, FILE *out)
{
   lay_out({lines, 1, true});
   for (int k = 0; k < lines; k++)
      std::fprintf(out, "%s\n", (const char *)game.text_lines[k]);
}

// The game as start-up leaves it with TEXT to come and the player at X;
// the random generator seeded alike for every run.
static void reset_game(TEXT text, float x)
{
   lay_out(text);
   std::memset(game.field, 0, sizeof game.field);
   game.blank_rows = game.game_over = game.win_sound_played = game.frame_count = 0;
   game.player_x = x;
   game.player_y = WINDOW_H - 20;
   std::memset(game.shots, 0, sizeof game.shots);
   std::memset(game.debris, 0, sizeof game.debris);
   game.next_shot = game.next_debris = 0;
   std::srand(1);
}

// Holds the arrow toward the far end of a sweep, turning at each end.
static void steer(const STANCE &stance, int *direction)
{
   if (stance.left == stance.right)
      return;
   if (game.player_x <= stance.left)
      *direction = 1;
   else if (game.player_x >= stance.right)
      *direction = -1;
   key[KEY_LEFT] = *direction < 0;
   key[KEY_RIGHT] = *direction > 0;
}

// Runs one tick; counts the shots and hit sounds it asked for.
static void tick(HELD_FIRE &run)
{
   int shot = game.next_shot, debris = game.next_debris, lost = game.game_over;
   update_game();
   run.shots_asked += (game.next_shot - shot + MAX_SHOTS) % MAX_SHOTS;
   if (!lost)
      run.hits_asked += (game.next_debris - debris + MAX_DEBRIS) % MAX_DEBRIS;
}

// Plays SECONDS of the game with Space held in STANCE over TEXT, with the
// music or its silent stream, a fragment at a time and the ticks due
// before each; the voices are tallied from PROBE_FROM seconds on.
HELD_FIRE play_held_fire(const STANCE &stance, TEXT text, double probe_from, double seconds,
                         AL_DUH_PLAYER *music)
{
   HELD_FIRE run = {};
   reset_game(text, stance.left);
   key[KEY_SPACE] = 1;
   int direction = 1;
   long start = mixed_frames(), frames = long(seconds * MIX_RATE), ticks = 0;
   bool probing = false;
   while (mixed_frames() - start < frames) {
      long now = mixed_frames() - start;
      if (!probing && now >= long(probe_from * MIX_RATE)) {
         start_voice_probe();
         run.shots_asked = run.hits_asked = 0;
         probing = true;
      }
      for (; ticks * MIX_RATE / TICK_HZ <= now; ticks++) {
         steer(stance, &direction);
         tick(run);
      }
      al_poll_duh(music);
      mix_fragment(run.sound);
   }
   key[KEY_SPACE] = key[KEY_LEFT] = key[KEY_RIGHT] = 0;
   run.shot = voice_tally(game.sounds[SFX_SHOT].dat);
   run.hit = voice_tally(game.sounds[SFX_HIT].dat);
   run.win = voice_tally(game.sounds[SFX_WIN].dat);
   run.loss = voice_tally(game.sounds[SFX_GAME_OVER].dat);
   for (int k = 0; k < SFX_COUNT; k++)
      stop_sample((SAMPLE *)game.sounds[k].dat);
   return run;
}
