// The data file lookup: the folders, their order, and which copy is found.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "shell/data_files.h"
#include "test_support.h"

namespace fs = std::filesystem;

namespace {

// A scratch tree of folders a, b and c, removed afterwards.
class DataFiles : public ::testing::Test {
 protected:
   void SetUp() override
   {
      root = fs::temp_directory_path() / ("kx52-data-" + std::to_string(getpid()));
      fs::remove_all(root);
      for (const char *folder : {"a", "b", "c", "cwd"})
         fs::create_directories(root / folder);
   }
   void TearDown() override { fs::remove_all(root); }

   std::string folder(const char *name) { return (root / name).string(); }
   void put(const char *folder_name, const char *file)
   {
      std::ofstream(root / folder_name / file) << "data";
   }

   fs::path root;
};

struct LOOKUP_CASE {
   const char *name;
   std::vector<const char *> holders;   // folders holding sounds.dat
   std::vector<const char *> dirs;      // folders holding a folder named sounds.dat
   const char *found;                   // folder expected, NULL for the bare name
};

TEST_F(DataFiles, TheFirstFolderHoldingAReadableFileWins)
{
   const LOOKUP_CASE cases[] = {
      {"in none: the bare name", {}, {}, NULL},
      {"in the last only", {"c"}, {}, "c"},
      {"in all: the first", {"a", "b", "c"}, {}, "a"},
      {"in the second and last", {"b", "c"}, {}, "b"},
      {"a folder of that name is passed over", {"c"}, {"a"}, "c"},
   };
   std::vector<std::string> folders = {folder("a"), folder("b"), folder("c")};
   for (const LOOKUP_CASE &c : cases) {
      SCOPED_TRACE(c.name);
      for (const char *f : {"a", "b", "c"})
         fs::remove_all(root / f / "sounds.dat");
      for (const char *f : c.holders)
         put(f, "sounds.dat");
      for (const char *f : c.dirs)
         fs::create_directory(root / f / "sounds.dat");
      std::string want = c.found ? (root / c.found / "sounds.dat").string() : "sounds.dat";
      EXPECT_EQ(find_data_file(folders, "sounds.dat"), want);
   }
}

// The current folder is "" and comes first: the name stays relative.
TEST_F(DataFiles, TheCurrentFolderComesFirstAndStaysRelative)
{
   put("cwd", "tapeswirl.mod");
   put("a", "tapeswirl.mod");
   fs::path previous = fs::current_path();
   fs::current_path(root / "cwd");
   std::string found = find_data_file({"", folder("a")}, "tapeswirl.mod");
   fs::current_path(previous);
   EXPECT_EQ(found, "tapeswirl.mod");
}

// The test programs sit in the build's tests folder.
const fs::path EXE_FOLDER = fs::path(KX52_BINARY_DIR) / "tests";
const fs::path SHARE_FOLDER = fs::path(KX52_BINARY_DIR) / "share" / "kx52";

// Current folder, the executable's folder, ../share/kx52 from it, and the
// installed data folder last.
TEST(DataFolders, RunFromHereToTheInstalledDataFolder)
{
   const std::vector<std::string> want = {"", EXE_FOLDER.lexically_normal().string(),
                                          SHARE_FOLDER.lexically_normal().string(), KX52_DATA_DIR};
   EXPECT_EQ(data_folders(), want);
}

// Start-up with data in the current folder, beside the executable and in
// ../share/kx52 from it: each name goes to the first folder holding it, the
// current folder's copy keeps its bare name, and a name no folder holds is
// left bare for the loaders to miss quietly and for load_text to name.
TEST_F(DataFiles, StartUpPointsTheGameAtWhatItFinds)
{
   const fs::path beside = EXE_FOLDER / "kx52-beside.cpp";
   ASSERT_FALSE(fs::exists(SHARE_FOLDER)) << "left from an earlier run: " << SHARE_FOLDER;
   ASSERT_FALSE(fs::exists(beside));
   fs::create_directories(SHARE_FOLDER);
   for (const char *name : {"sounds.dat", "tapeswirl.mod", "kx52-beside.cpp"})
      std::ofstream(SHARE_FOLDER / name) << "data";
   std::ofstream(beside) << "data";
   put("cwd", "sounds.dat");

   reset_game();
   game.text_path = "kx52-beside.cpp";
   game.music_path = "tapeswirl.mod";
   fs::path previous = fs::current_path();
   fs::current_path(root / "cwd");
   find_data_files();
   std::string sounds = game.sounds_path, music = game.music_path, text = game.text_path;
   game.music_path = "kx52-nowhere.mod";
   find_data_files();
   std::string nowhere = game.music_path;
   fs::current_path(previous);
   fs::remove_all(SHARE_FOLDER.parent_path());
   fs::remove(beside);
   reset_game();

   EXPECT_EQ(sounds, "sounds.dat");
   EXPECT_EQ(music, (SHARE_FOLDER / "tapeswirl.mod").string());
   EXPECT_EQ(text, (EXE_FOLDER / "kx52-beside.cpp").string());
   EXPECT_EQ(nowhere, "kx52-nowhere.mod");
}

}  // namespace
