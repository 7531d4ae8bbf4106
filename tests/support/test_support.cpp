// Headless Allegro for every test program, the state reset, and a link-time
// stand-in for play_sample that records instead of playing.
#include "test_support.h"

#include "clear_game.h"
#include "render/render.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include <gtest/gtest.h>

std::vector<PLAYED_SAMPLE> played_samples;
void (*play_sample_hook)(void) = nullptr;

// Only the addresses matter: play_sample compares pointers to tell which effect was asked for.
static SAMPLE fake_samples[4];
static DATAFILE fake_sounds[5];

// Memory bitmaps, text and makecol with no display.
class HEADLESS_ALLEGRO : public ::testing::Environment {
 public:
   void SetUp() override
   {
      ASSERT_EQ(install_allegro(SYSTEM_NONE, &errno, atexit), 0);
      set_color_depth(32);
   }
};

// Registered during static initialisation, so SetUp runs before the first test; googletest owns
// and deletes the object.
static ::testing::Environment *const headless =
   ::testing::AddGlobalTestEnvironment(new HEADLESS_ALLEGRO);

// The real play_sample is replaced in every test program: the game's calls
// land here.
int play_sample(const SAMPLE *spl, int vol, int pan, int freq, int loop)
{
   int effect = -1;
   for (int k = 0; k < 4; k++)
      if (game.sounds && spl == game.sounds[k].dat)
         effect = k;
   played_samples.push_back({effect, vol, pan, freq, loop});
   // The record is already stored, so a hook finds its own call in played_samples.back().
   if (play_sample_hook)
      play_sample_hook();
   return 0;
}

void reset_game()
{
   clear_game_state();
   played_samples.clear();
}

void install_fake_sounds()
{
   for (int k = 0; k < 4; k++) {
      fake_sounds[k].type = DAT_SAMPLE;
      fake_sounds[k].dat = &fake_samples[k];
   }
   fake_sounds[4].type = DAT_END;
   game.sounds = fake_sounds;
}

void create_test_bitmaps()
{
   // Static, so both bitmaps are made on the first call and later calls only clear and reattach
   // them.
   static BITMAP *page = create_bitmap_ex(32, WINDOW_W, WINDOW_H);
   static BITMAP *echo = create_bitmap_ex(32, WINDOW_W, WINDOW_H);
   clear_to_color(page, makecol(0, 0, 0));
   // Magenta is Allegro's mask colour at this depth, so masked drawing skips every pixel of the
   // cleared echo.
   clear_to_color(echo, makecol(255, 0, 255));
   game.page_a = game.back_page = page;
   game.echo = echo;
   forget_echo();
}

std::string write_temp_file(const std::string &bytes)
{
   // mkstemp overwrites the X's in place, hence a writable array. The file outlives this call; the
   // caller removes it.
   char path[] = "/tmp/kx52-test-XXXXXX";
   int fd = mkstemp(path);
   EXPECT_GE(fd, 0);
   EXPECT_EQ(write(fd, bytes.data(), bytes.size()), (ssize_t)bytes.size());
   close(fd);
   return path;
}

DEADLINE::DEADLINE(int seconds)
{
   // Copied before the thread starts; needs a running test, as current_test_info() is null outside
   // one.
   std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
   watch = std::thread([this, seconds, test] {
      std::unique_lock<std::mutex> lock(mutex);
      // The predicate covers spurious wakeups and a `done` set before the wait began.
      if (!ended.wait_for(lock, std::chrono::seconds(seconds), [this] { return done; })) {
         std::fprintf(stderr, "FAIL: %s did not end within %d s\n", test.c_str(), seconds);
         // Skips exit handlers and static destructors, which could block on the stuck threads.
         _exit(1);
      }
   });
}

DEADLINE::~DEADLINE()
{
   {
      // Released before the join, since the watcher must retake the mutex to see `done` and
      // finish.
      std::lock_guard<std::mutex> lock(mutex);
      done = true;
   }
   ended.notify_one();
   watch.join();
}
