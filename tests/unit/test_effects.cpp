// The volume, pan and pitch of every effect, and the silent fallback.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "state/game_state.h"
#include "sound/effects.h"
#include "sound/music.h"
#include "test_support.h"

namespace {

// A float, so that a shot can be tested from between two whole pixels; the hit test casts it back
// to a column.
struct PAN_CASE {
   float position;   // hit column, or player_x for a shot
   int pan;
};

TEST(Effects, HitPanFollowsTheColumn)
{
   // The expected pan is 168 minus the column: column 40 gives 128 and column 78 gives 90.
   for (PAN_CASE c : {PAN_CASE{0, 168}, {40, 128}, {78, 90}}) {
      reset_game();
      install_fake_sounds();
      play_hit_sound((int)c.position);
      ASSERT_EQ(played_samples.size(), 1u);
      EXPECT_EQ(played_samples[0].effect, SFX_HIT);
      EXPECT_EQ(played_samples[0].pan, c.pan) << "column " << c.position;
   }
}

TEST(Effects, ShotPanFollowsThePlayerAndIsPassedUnchanged)
{
   // The expected pan is 448 minus player_x, so 640 gives -192. Values outside Allegro's 0 to 255
   // must arrive unclamped. For 100.7 the result is 347.3, kept as 347; cutting the position to
   // 100 first would give 348.
   for (PAN_CASE c : {PAN_CASE{0, 448}, {320, 128}, {640, -192}, {100.7f, 347}}) {
      reset_game();
      install_fake_sounds();
      game.player_x = c.position;
      play_shot_sound();
      ASSERT_EQ(played_samples.size(), 1u);
      EXPECT_EQ(played_samples[0].effect, SFX_SHOT);
      EXPECT_EQ(played_samples[0].pan, c.pan) << "player at " << c.position;
   }
}

TEST(Effects, ShotsAndHitsDrawPitchFirstThenVolume)
{
   reset_game();
   install_fake_sounds();
   // Odd seeds play a hit and even ones a shot, so both effects are held to the same order of
   // draws.
   for (int k = 0; k < 200; k++) {
      srand(k);
      int frequency = rand() % 400 + 800;
      int volume = rand() % 20 + 10;
      // Seeding again rewinds rand(), so the effect draws the same two numbers as the lines above.
      // Drawing volume first would use them the other way round and fail the comparison.
      srand(k);
      if (k % 2)
         play_hit_sound(3);
      else
         play_shot_sound();
      // The list is not cleared between rounds, so the newest sample is the last one.
      const PLAYED_SAMPLE &p = played_samples.back();
      ASSERT_EQ(p.frequency, frequency);
      ASSERT_EQ(p.volume, volume);
      ASSERT_EQ(p.loop, 0);
      ASSERT_GE(p.volume, 10);
      ASSERT_LE(p.volume, 29);
      ASSERT_GE(p.frequency, 800);
      ASSERT_LE(p.frequency, 1199);
   }
}

TEST(Effects, NoUsableDatafileLeavesEveryEffectSilent)
{
   // No fake sounds are installed after the reset, unlike in the tests above, so the four calls
   // must record nothing.
   reset_game();
   play_win_sound();
   play_game_over_sound();
   play_hit_sound(0);
   play_shot_sound();
   EXPECT_TRUE(played_samples.empty());
}

// Allegro reads a '#' in a path as "object inside a datafile"; the game's
// own files load whatever their folder is called, even with a decoy file at
// the part of the path before the '#', and the current folder is kept.
TEST(Effects, DataFilesLoadFromAFolderNamedWithAHash)
{
   namespace fs = std::filesystem;
   const fs::path assets = fs::path(KX52_SOURCE_DIR) / "assets";
   // mkdtemp writes the final name over the X's, so this has to be a writable array.
   char base_template[] = "/tmp/kx52-hash-XXXXXX";
   ASSERT_TRUE(mkdtemp(base_template));
   const fs::path base = base_template;
   const fs::path here = fs::current_path();
   register_music_files();
   // A hash inside the name, as the whole name, twice in one name, and in a parent folder.
   for (const char *folder : {"C#games", "#", "a#b#c", "x#/inner"}) {
      const fs::path dir = base / folder;
      fs::create_directories(dir);
      fs::copy_file(assets / "sounds.dat", dir / "sounds.dat", fs::copy_options::overwrite_existing);
      fs::copy_file(assets / "tapeswirl.mod", dir / "tapeswirl.mod", fs::copy_options::overwrite_existing);
      const std::string path = (dir / "sounds.dat").string();
      // Cut at the first hash: C#games gives a decoy named C beside it. For the folder named #
      // alone, what remains is the base folder itself, which exists, so no decoy is copied.
      const std::string decoy = path.substr(0, path.find('#'));
      if (!fs::exists(decoy))
         fs::copy_file(assets / "sounds.dat", decoy);
      reset_game();
      game.sounds_path = path.c_str();
      load_sounds();
      EXPECT_NE(game.sounds, nullptr) << folder;
      // Each round loads its own datafile, so it is released before the next reset.
      if (game.sounds)
         unload_datafile(game.sounds);
      DUH *music = load_music((dir / "tapeswirl.mod").c_str());
      EXPECT_NE(music, nullptr) << folder;
      if (music)
         unload_duh(music);
      EXPECT_EQ(fs::current_path(), here) << folder;
   }
   // A '#' in the name itself is still refused.
   fs::copy_file(assets / "sounds.dat", base / "so#unds.dat");
   reset_game();
   const std::string hashed = (base / "so#unds.dat").string();
   game.sounds_path = hashed.c_str();
   load_sounds();
   EXPECT_EQ(game.sounds, nullptr);
   game.sounds = nullptr;
   fs::remove_all(base);
}

}  // namespace
