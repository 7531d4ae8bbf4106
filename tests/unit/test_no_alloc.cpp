// The game allocates nothing while it plays: ticks with shots, hits and
// debris, and frames drawn into memory bitmaps, between two markers.
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include <gtest/gtest.h>

#include "render/render.h"
#include "shell/loop.h"
#include "test_support.h"

// What the program is doing: allocations are counted apart for the ticks
// and the frames of the window, and not at all outside it.
enum WINDOW_PART { OUTSIDE, IN_TICKS, IN_FRAMES };

static std::atomic<int> counting(OUTSIDE);
static std::atomic<long> allocations[3];

// Counts one allocation in the part of the window that is running.
static void count_allocation(void)
{
   allocations[counting.load(std::memory_order_relaxed)].fetch_add(1, std::memory_order_relaxed);
}

// glibc's own allocator, under the names it exports besides malloc.
extern "C" {
void *__libc_malloc(size_t size);
void *__libc_calloc(size_t count, size_t size);
void *__libc_realloc(void *block, size_t size);
void *__libc_memalign(size_t alignment, size_t size);
void __libc_free(void *block);
}

// The allocator of the whole process, Allegro's included, passes through
// here: the executable's definitions take the place of the C library's.
extern "C" void *malloc(size_t size) noexcept
{
   count_allocation();
   return __libc_malloc(size);
}

extern "C" void *calloc(size_t count, size_t size) noexcept
{
   count_allocation();
   return __libc_calloc(count, size);
}

extern "C" void *realloc(void *block, size_t size) noexcept
{
   count_allocation();
   return __libc_realloc(block, size);
}

extern "C" void *memalign(size_t alignment, size_t size) noexcept
{
   count_allocation();
   return __libc_memalign(alignment, size);
}

extern "C" int posix_memalign(void **block, size_t alignment, size_t size) noexcept
{
   count_allocation();
   *block = __libc_memalign(alignment, size);
   return *block ? 0 : ENOMEM;
}

extern "C" void *aligned_alloc(size_t alignment, size_t size) noexcept
{
   count_allocation();
   return __libc_memalign(alignment, size);
}

extern "C" void free(void *block) noexcept
{
   __libc_free(block);
}

// C++ allocations are counted once, here, not again in malloc.
static void *new_block(size_t size)
{
   count_allocation();
   void *block = __libc_malloc(size ? size : 1);
   if (!block)
      throw std::bad_alloc();
   return block;
}

void *operator new(size_t size)
{
   return new_block(size);
}

void *operator new[](size_t size)
{
   return new_block(size);
}

void operator delete(void *block) noexcept
{
   __libc_free(block);
}

void operator delete[](void *block) noexcept
{
   __libc_free(block);
}

void operator delete(void *block, size_t) noexcept
{
   __libc_free(block);
}

void operator delete[](void *block, size_t) noexcept
{
   __libc_free(block);
}

namespace {

// Rows of letters, digits and control and high bytes; the lines fed first
// (the last ones) hold no printable byte, so the game is lost part way.
void load_level(void)
{
   for (int line = 0; line < 600; line++)
      for (int column = 0; column < FIELD_COLS - 1; column++) {
         int v = (line * 7 + column * 13) % 41;
         unsigned char printable = v < 10 ? ' ' : 'A' + v % 26;
         unsigned char harmless = v < 10 ? ' ' : v < 20 ? '\t' : 128 + v;
         game.text_lines[line][column] = line < 450 ? printable : harmless;
      }
   game.lines_left = 600;
}

// One turn of the main loop without the screen: some ticks, one frame.
void run_turn(int ticks, bool counted)
{
   counting = counted ? IN_FRAMES : OUTSIDE;
   clear_page();
   counting = counted ? IN_TICKS : OUTSIDE;
   for (int k = 0; k < ticks; k++) {
      // The recording play_sample stand-in must not grow its vector here.
      played_samples.clear();
      update_game();
   }
   counting = counted ? IN_FRAMES : OUTSIDE;
   draw_frame();
   counting = OUTSIDE;
}

TEST(NoAlloc, TicksAndFramesAllocateNothing)
{
   reset_game();
   install_fake_sounds();
   create_test_bitmaps();
   game.player_x = 320;
   game.player_y = 460;
   load_level();
   srand(7);
   played_samples.reserve(1 << 16);
   key[KEY_SPACE] = 1;

   // Warm-up: every drawing path once, both messages included.
   for (int turn = 0; turn < 30; turn++)
      run_turn(5, false);
   game.game_over = 1;
   run_turn(0, false);
   game.game_over = 0;
   game.blank_rows = 61;
   run_turn(0, false);
   game.blank_rows = 0;

   int thrown = 0, lost_in_turn = -1;
   for (int turn = 0; turn < 600; turn++) {
      key[KEY_LEFT] = turn / 40 % 3 == 0;
      key[KEY_RIGHT] = turn / 40 % 3 == 1;
      int debris_before = game.next_debris;
      run_turn(4 + turn % 3, true);
      thrown += (game.next_debris - debris_before + MAX_DEBRIS) % MAX_DEBRIS;
      if (game.game_over && lost_in_turn < 0)
         lost_in_turn = turn;
   }
   key[KEY_SPACE] = key[KEY_LEFT] = key[KEY_RIGHT] = 0;
   game.game_over = 0;
   game.blank_rows = 61;   // the win message
   run_turn(1, true);

   EXPECT_GT(thrown, 1000) << "hits happened in the window";
   EXPECT_GT(lost_in_turn, 0) << "the loss came inside the window";
   EXPECT_EQ(allocations[IN_TICKS], 0);
   // Allegro's textprintf_ex and textprintf_centre_ex allocate twice per
   // call in their formatter; textout_ex and textout_centre_ex do not.
   EXPECT_EQ(allocations[IN_FRAMES], 0);
}

}  // namespace
