// The floor of the game's press to sound: a bare Allegro program that
// plays the game's shot sample the moment Space goes down, through the same
// sound output, the same driver (the game's own ALSA driver first, as in
// the game, or the one a digi_card names) and the same buffer (the game's
// own choice of it, or the player's configuration). Its window is titled
// "kx52 bare press"; Esc ends it. Run in a folder holding sounds.dat.
#include <allegro.h>
#include <atomic>
#include <cstdio>

#include "sound/effects.h"
#include "sound/sound_buffer.h"
#include "state/platform.h"

static std::atomic<int> presses(0);

// Counts the presses of Space; runs in the input's own thread.
static void note_key(int scancode)
{
   if (scancode == KEY_SPACE)
      presses++;
}

int main(void)
{
   if (allegro_init() != 0)
      return 1;
   install_keyboard();
   keyboard_lowlevel_callback = note_key;
   install_timer();
   register_sound_driver();
   choose_sound_buffer();
   reserve_voices(SOUND_VOICES, 0);
   if (install_sound(DIGI_AUTODETECT, MIDI_NONE, nullptr) != 0)
      return 1;
   set_volume_per_voice(VOICE_VOLUME_SCALE);
   // The driver Allegro settled on and how it opened, for the measurement.
   std::printf("sound: %s: %s\n", digi_driver->name, digi_driver->desc);
   std::fflush(stdout);
   set_color_depth(32);
   if (set_gfx_mode(GFX_AUTODETECT_WINDOWED, 640, 480, 0, 0) != 0)
      return 1;
   set_window_title("kx52 bare press");
   DATAFILE *sounds = load_datafile("sounds.dat");
   if (!sounds)
      return 1;
   SAMPLE *shot = (SAMPLE *)sounds[SFX_SHOT].dat;
   // The main thread looks for a press every millisecond and plays the
   // shot at the middle of the game's volumes, unpitched.
   int played = 0;
   while (!key[KEY_ESC]) {
      int now = presses;
      if (now != played) {
         play_sample(shot, 20, 128, 1000, 0);
         played = now;
      }
      rest(1);
   }
   return 0;
}
END_OF_MAIN()
