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

// Current folder, the executable's folder, ../share/kx52 from it, and the
// installed data folder last.
TEST(DataFolders, RunFromHereToTheInstalledDataFolder)
{
   std::vector<std::string> folders = data_folders();
   fs::path exe = fs::read_symlink("/proc/self/exe").parent_path();
   ASSERT_GE(folders.size(), 4u);
   EXPECT_EQ(folders[0], "");
   EXPECT_EQ(fs::path(folders[1]), exe.lexically_normal());
   EXPECT_EQ(fs::path(folders[2]), (exe.parent_path() / "share" / "kx52").lexically_normal());
   EXPECT_TRUE(fs::path(folders.back()).is_absolute());
   EXPECT_EQ(fs::path(folders.back()).filename(), "kx52");
}

// A folder of one's own data wins; what no folder holds keeps its bare name,
// for the loaders to miss quietly and for load_text to name.
TEST_F(DataFiles, StartUpPointsTheGameAtWhatItFinds)
{
   reset_game();
   put("cwd", "sounds.dat");
   fs::path previous = fs::current_path();
   fs::current_path(root / "cwd");
   find_data_files();
   std::string sounds = game.sounds_path, text = game.text_path;
   fs::current_path(previous);
   EXPECT_EQ(sounds, "sounds.dat");
   EXPECT_NE(text, "");
   EXPECT_TRUE(text == "kx52.cpp" || fs::path(text).is_absolute()) << text;
   reset_game();
}

}  // namespace
