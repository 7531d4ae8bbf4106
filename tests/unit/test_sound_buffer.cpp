// The sound buffer's settings: the game's figures where the player's
// configuration names none, the player's own where it names either.
#include <string>

#include <allegro.h>
#include <gtest/gtest.h>

#include "sound/sound_buffer.h"

namespace {

struct BUFFER_CASE {
   const char *player_file;   // the player's allegro.cfg
   int fragsize, numfrags;    // what the ALSA driver reads, -1 for unset
};

TEST(SoundBuffer, TheGameFillsInOnlyWhatThePlayerLeftOut)
{
   const BUFFER_CASE cases[] = {
      {"", SOUND_ALSA_PERIOD, SOUND_ALSA_PERIODS},
      {"[sound]\nsound_freq = 44100\n", SOUND_ALSA_PERIOD, SOUND_ALSA_PERIODS},
      // Allegro's own driver named: the periods it can feed.
      {"[sound]\ndigi_card = ALSA\nsound_freq = 44100\n", SOUND_ALLEGRO_ALSA_PERIOD,
       SOUND_ALLEGRO_ALSA_PERIODS},
      {"[sound]\ndigi_card = ALSA\nalsa_numfrags = 4\n", -1, 4},
      {"[sound]\nalsa_fragsize = 2048\nalsa_numfrags = 4\n", 2048, 4},
      {"[sound]\nalsa_fragsize = 1024\n", 1024, -1},
      {"[sound]\nalsa_numfrags = 8\n", -1, 8},
      // A figure in another section is not the driver's.
      {"[system]\nalsa_fragsize = 4096\n", SOUND_ALSA_PERIOD, SOUND_ALSA_PERIODS},
   };
   for (const BUFFER_CASE &c : cases) {
      std::string file = c.player_file;
      override_config_data("", 0);
      set_config_data(file.c_str(), (int)file.size());
      choose_sound_buffer();
      EXPECT_EQ(get_config_int("sound", "alsa_fragsize", -1), c.fragsize) << c.player_file;
      EXPECT_EQ(get_config_int("sound", "alsa_numfrags", -1), c.numfrags) << c.player_file;
      // The player's file itself is left as it was: nothing of the game's
      // is written back into it.
      if (file.find("alsa_") == std::string::npos) {
         override_config_data("", 0);
         EXPECT_EQ(get_config_string("sound", "alsa_fragsize", nullptr), nullptr) << c.player_file;
      }
   }
   override_config_data("", 0);
}

}   // namespace
