// Loading the effects and starting them with their volume, pan and pitch.
#include <cstdlib>
#include <string>

#include "sound/data_folder.h"
#include "sound/datafile_check.h"
#include "sound/effects.h"
#include "state/game_state.h"

// Whether objects 0 to 3 of a loaded datafile are all samples.
static bool has_effect_samples(const DATAFILE *data)
{
   for (int k = 0; k < SFX_COUNT; k++)
      if (data[k].type != DAT_SAMPLE)
         return false;
   return true;
}

// Asks for the mixer's voices; Allegro reads it when the sound is installed.
void reserve_sound_voices(void)
{
   reserve_voices(SOUND_VOICES, 0);
}

// Installs the sound with the game's voices and their volume. A driver
// that cannot give that many voices is tried again with its own number;
// false when no device could be had (Allegro's autodetection then settles
// on its silent driver), and the game plays on silent.
bool install_game_sound(const char *config_path)
{
   reserve_sound_voices();
   if (install_sound(DIGI_AUTODETECT, MIDI_NONE, config_path) != 0) {
      reserve_voices(-1, -1);
      if (install_sound(DIGI_AUTODETECT, MIDI_NONE, config_path) != 0)
         return false;
   }
   set_volume_per_voice(VOICE_VOLUME_SCALE);
   return digi_driver && digi_driver->id != DIGI_NONE;
}

// Ranks the samples for a voice: the win and the loss first, the shot at
// Allegro's default, the hit last.
static void rank_sounds(DATAFILE *data)
{
   ((SAMPLE *)data[SFX_WIN].dat)->priority = END_SOUND_PRIORITY;
   ((SAMPLE *)data[SFX_GAME_OVER].dat)->priority = END_SOUND_PRIORITY;
   ((SAMPLE *)data[SFX_HIT].dat)->priority = HIT_PRIORITY;
}

// Loads "sounds.dat" when its structure holds; otherwise every effect stays
// silent (game.sounds NULL) and the game plays on.
void load_sounds(void)
{
   // Allegro's loader crashes on some broken files: it only sees ours once
   // our own walk of the structure has passed.
   DATA_FOLDER_BACK back;
   const char *name = enter_data_folder(game.sounds_path, &back);
   if (name && check_sound_datafile(name)) {
      DATAFILE *data = load_datafile(name);
      if (data && has_effect_samples(data)) {
         rank_sounds(data);
         game.sounds = data;
      } else if (data)
         unload_datafile(data);
   }
   leave_data_folder(&back);
}

// Starts one effect once, never to be addressed again.
void play_effect(int effect, int volume, int pan, int frequency)
{
   if (game.sounds)
      play_sample((SAMPLE *)game.sounds[effect].dat, volume, pan, frequency, 0);
}

// Random pitch and volume of a shot or a hit, drawn pitch first.
static void play_varied_effect(int effect, int pan)
{
   int frequency = rand() % 400 + 800;
   int volume = rand() % 20 + 10;
   play_effect(effect, volume, pan, frequency);
}

void play_win_sound(void)
{
   play_effect(SFX_WIN, 255, 128, 1000);
}

// The loss plays at a fifth of its rate: deeper and five times as long.
void play_game_over_sound(void)
{
   play_effect(SFX_GAME_OVER, 255, 128, 200);
}

// A hit in the left half sounds right of centre: pan 168 at column 0.
void play_hit_sound(int column)
{
   play_varied_effect(SFX_HIT, 168 - column);
}

// Pan 128 with the player at the centre, passed on even outside 0 to 255.
void play_shot_sound(void)
{
   play_varied_effect(SFX_SHOT, (int)((float)(WINDOW_W / 2 + 128) - game.player_x));
}
