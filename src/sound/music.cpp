// Loading, starting and feeding the background music.
#include <string>

#include "sound/data_folder.h"
#include "sound/module_check.h"
#include "sound/music.h"
#include "state/game_state.h"

constexpr int MUSIC_CHANNELS = 1;   // rendered in mono
constexpr float MUSIC_VOLUME = 1.0f;
constexpr long MUSIC_BUFFER = 4096;   // samples rendered per refill
constexpr int MUSIC_RATE = 22050;     // samples per second

// Lets DUMB open files by name through Allegro's packfile routines.
void register_music_files(void)
{
   dumb_register_packfiles();
}

// Loads a module once the module check has passed it, or returns NULL.
// The quick loader makes no run-through: that run-through only measures
// the song and stores seek points every half minute, neither of which the
// game uses (it plays from the start and never seeks), and on a module
// whose pattern loops never end it runs forever, storing seek points all
// the while.
DUH *load_music(const char *path)
{
   // DUMB's reader crashes on one kind of module: the check keeps it away.
   DATA_FOLDER_BACK back;
   const char *name = enter_data_folder(path, &back);
   DUH *music = name && check_module_file(name) ? dumb_load_mod_quick(name) : NULL;
   leave_data_folder(&back);
   return music;
}

// Loads the module and starts it playing, repeating; with no usable module
// the game plays on without music and says nothing.
void start_music(void)
{
   game.music = load_music(game.music_path);
   if (!game.music)
      return;
   game.music_player =
      al_start_duh(game.music, MUSIC_CHANNELS, 0, MUSIC_VOLUME, MUSIC_BUFFER, MUSIC_RATE);
}

// Hands the music stream its next buffer when it asks for one.
void poll_music(void)
{
   if (game.music_player)
      al_poll_duh(game.music_player);
}
