// The sound output's buffer: the game's short one, or the player's own.
#include <allegro.h>
#include <cstdio>

#include "sound/sound_buffer.h"

// Whether the player's configuration names a [sound] setting.
static bool player_sets(const char *name)
{
   return get_config_string("sound", name, nullptr) != nullptr;
}

// Gives the ALSA driver the game's periods unless the player's allegro.cfg
// or ~/.allegrorc names either figure; a player who sets one gets Allegro's
// own default for the other, as Allegro documents. A player who names
// Allegro's own driver (digi_card = ALSA) gets the periods it can feed. The
// figures go in as an override holding only what the player left out:
// set_config_* would write them into the player's file at exit. Called
// after allegro_init has read that file and before install_sound.
void choose_sound_buffer(void)
{
   if (player_sets("alsa_fragsize") || player_sets("alsa_numfrags"))
      return;
   bool allegros = get_config_id("sound", "digi_card", DIGI_AUTODETECT) == SOUND_ALLEGRO_ALSA;
   char text[96];
   int length =
      std::snprintf(text, sizeof text, "[sound]\nalsa_fragsize = %d\nalsa_numfrags = %d\n",
                    allegros ? SOUND_ALLEGRO_ALSA_PERIOD : SOUND_ALSA_PERIOD,
                    allegros ? SOUND_ALLEGRO_ALSA_PERIODS : SOUND_ALSA_PERIODS);
   override_config_data(text, length);
}
