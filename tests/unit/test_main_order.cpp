// The order of start-up, of each turn of the main loop and of shutdown, seen
// through the library calls the game's own main makes. This program links
// src/shell/kx52.cpp, and stands in for the library calls main and the loop
// make: each records itself, then does what headless tests need (most
// forward to the real call, found with dlsym). The game's own code runs
// unchanged.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <aldumb.h>
#include <allegro.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "test_support.h"

namespace fs = std::filesystem;

// The game's main, compiled under this name for this program.
int kx52_main(int argc, char *argv[]);

namespace {

std::vector<std::string> events;
int turns = 0;            // vsyncs seen
int esc_after_turn = -1;  // turn after whose vsync Esc is held; 0: before the loop
int esc_tap_after_turn = -1;   // turn after whose vsync Esc is tapped, pressed and let go
constexpr int LAST_TURN = 50;  // Esc is held after it, so a missed tap ends the loop too

// A colour the game never draws: what a page holds before it is cleared.
int stale_colour()
{
   return makecol(1, 2, 3);
}

// The real library call NAME, for the stand-ins that pass calls on.
template <typename FUNCTION>
FUNCTION real(const char *name)
{
   return reinterpret_cast<FUNCTION>(dlsym(RTLD_NEXT, name));
}

// Which of the game's bitmaps this is.
std::string page_name(BITMAP *bmp)
{
   if (bmp && bmp == game.page_a)
      return "page_a";
   if (bmp && bmp == game.page_b)
      return "page_b";
   return "another bitmap";
}

// Whether the back page still holds pixels from before its clear.
bool uncleared(BITMAP *bmp)
{
   for (int y = 0; y < bmp->h; y++)
      for (int x = 0; x < bmp->w; x++)
         if (getpixel(bmp, x, y) == stale_colour())
            return true;
   return false;
}

// Whether the top text row shows bright green, as a scrolled-in line does.
bool top_row_shows_text(BITMAP *bmp)
{
   for (int y = 0; y < 8; y++)
      for (int x = 0; x < 80 * 8; x++)
         if (getpixel(bmp, x, y) == makecol(0, 255, 0))
            return true;
   return false;
}

// Each logic tick fires a shot (Space is held), whose sound lands here.
void on_tick_sound()
{
   events.push_back(std::string("tick on ") + (uncleared(game.back_page) ? "an uncleared" : "a cleared") +
                    " page");
}

}  // namespace

// The library calls of start-up, the loop and shutdown.
extern "C" {

int _install_allegro_version_check(int system_id, int *errno_ptr, int (*atexit_ptr)(void (*)(void)),
                                   int version)
{
   // The test programs' own headless start passes through; the game's
   // allegro_init finds the library already up.
   if (system_id == SYSTEM_NONE)
      return real<int (*)(int, int *, int (*)(void (*)(void)), int)>("_install_allegro_version_check")(
         system_id, errno_ptr, atexit_ptr, version);
   events.push_back("allegro_init");
   return 0;
}

void dumb_register_packfiles(void)
{
   events.push_back("dumb_register_packfiles");
   real<void (*)(void)>("dumb_register_packfiles")();
}

int install_keyboard(void)
{
   events.push_back("install_keyboard");
   return 0;
}

int install_timer(void)
{
   events.push_back("install_timer");
   return 0;
}

int install_sound(int digi, int midi, const char *)
{
   events.push_back("install_sound " + std::to_string(digi) + " " + std::to_string(midi));
   return 0;
}

void srand(unsigned seed)
{
   events.push_back("srand");
   real<void (*)(unsigned)>("srand")(seed);
}

void set_color_depth(int depth)
{
   events.push_back("set_color_depth " + std::to_string(depth));
   real<void (*)(int)>("set_color_depth")(depth);
}

int set_gfx_mode(int card, int w, int h, int v_w, int v_h)
{
   events.push_back("set_gfx_mode " + std::to_string(card) + " " + std::to_string(w) + "x" + std::to_string(h) +
                    " " + std::to_string(v_w) + "x" + std::to_string(v_h));
   return 0;
}

// A memory bitmap stands in for a video page, full of stale pixels.
BITMAP *create_video_bitmap(int width, int height)
{
   events.push_back("create_video_bitmap " + std::to_string(width) + "x" + std::to_string(height));
   BITMAP *page = create_bitmap_ex(32, width, height);
   clear_to_color(page, stale_colour());
   return page;
}

BITMAP *create_bitmap(int width, int height)
{
   events.push_back("create_bitmap " + std::to_string(width) + "x" + std::to_string(height));
   return real<BITMAP *(*)(int, int)>("create_bitmap")(width, height);
}

DATAFILE *load_datafile(const char *filename)
{
   events.push_back(std::string("load_datafile ") + filename);
   return real<DATAFILE *(*)(const char *)>("load_datafile")(filename);
}

int install_int_ex(void (*)(void), long speed)
{
   events.push_back("install_int_ex " + std::to_string(speed));
   return 0;
}

DUH *dumb_load_mod_quick(const char *filename)
{
   events.push_back(std::string("dumb_load_mod_quick ") + filename);
   return real<DUH *(*)(const char *)>("dumb_load_mod_quick")(filename);
}

// No sound is installed: a token player, which only the poll below sees.
// The timer would have counted ticks while the music loaded.
AL_DUH_PLAYER *al_start_duh(DUH *, int n_channels, long pos, float volume, long bufsize, int freq)
{
   events.push_back("al_start_duh " + std::to_string(n_channels) + " " + std::to_string(pos) + " " +
                    std::to_string(volume) + " " + std::to_string(bufsize) + " " + std::to_string(freq) +
                    ", player at " + std::to_string(game.player_x) + " " + std::to_string(game.player_y) +
                    ", back " + page_name(game.back_page));
   game.ticks += 5;
   static char token;
   return reinterpret_cast<AL_DUH_PLAYER *>(&token);
}

// The data files the game opens itself: the lookup's checks, the module's
// check and the text, whose reading (mode "r") is where start-up reads the
// text, with more ticks counted meanwhile.
FILE *fopen(const char *path, const char *mode)
{
   std::string name = fs::path(path).filename().string();
   if (name == "sounds.dat" || name == "tapeswirl.mod" || name == "kx52.cpp")
      events.push_back("fopen " + name + " " + mode);
   if (name == "kx52.cpp" && std::string(mode) == "r") {
      game.ticks += 4;
      if (esc_after_turn == 0)
         key[KEY_ESC] = 1;
   }
   return real<FILE *(*)(const char *, const char *)>("fopen")(path, mode);
}

// What the page shows; it then goes back to stale pixels, so the next turn
// that draws into it must clear it again.
int show_video_bitmap(BITMAP *bitmap)
{
   events.push_back("show " + page_name(bitmap) + (uncleared(bitmap) ? " uncleared" : "") +
                    (top_row_shows_text(bitmap) ? ", text on top" : "") + ", tick " +
                    std::to_string(game.frame_count));
   clear_to_color(bitmap, stale_colour());
   return 0;
}

// The retrace: the timer counts a tick in some turns, none in others; Esc
// is held after the chosen turn.
void vsync(void)
{
   turns++;
   events.push_back("vsync, back " + page_name(game.back_page));
   game.ticks += turns == 1 ? 0 : 2;
   if (turns == esc_after_turn || turns == LAST_TURN)
      key[KEY_ESC] = 1;
   // A tap as the keyboard's input thread reports it, both halves before
   // the loop looks again.
   if (turns == esc_tap_after_turn && keyboard_lowlevel_callback) {
      keyboard_lowlevel_callback(KEY_ESC);
      keyboard_lowlevel_callback(KEY_ESC | 0x80);
   }
}

int al_poll_duh(AL_DUH_PLAYER *)
{
   events.push_back("al_poll_duh");
   return 0;
}

void remove_timer(void)
{
   events.push_back("remove_timer");
}

void remove_sound(void)
{
   events.push_back("remove_sound");
}

void allegro_exit(void)
{
   events.push_back("allegro_exit");
}

}  // extern "C"

namespace {

// Runs the game's main with no argument in a folder holding the data files
// and a one-line kx52.cpp; Space is held throughout.
int run_game()
{
   fs::path folder = fs::temp_directory_path() / ("kx52-order-" + std::to_string(getpid()));
   fs::create_directories(folder);
   for (const char *name : {"sounds.dat", "tapeswirl.mod"})
      fs::copy_file(fs::path(KX52_SOURCE_DIR) / "assets" / name, folder / name,
                    fs::copy_options::overwrite_existing);
   std::ofstream(folder / "kx52.cpp") << "int main() {}\n";
   fs::path previous = fs::current_path();
   fs::current_path(folder);

   reset_game();
   events.clear();
   turns = 0;
   key[KEY_ESC] = 0;
   key[KEY_SPACE] = 1;
   play_sample_hook = on_tick_sound;
   char name[] = "kx52";
   char *argv[] = {name, nullptr};
   int status = kx52_main(1, argv);
   play_sample_hook = nullptr;
   key[KEY_SPACE] = 0;
   key[KEY_ESC] = 0;

   fs::current_path(previous);
   fs::remove_all(folder);
   return status;
}

// Start-up as far as the text, in its order.
const std::vector<std::string> START_UP = {
   "fopen sounds.dat rb",
   "fopen tapeswirl.mod rb",
   "fopen kx52.cpp rb",
   "allegro_init",
   "dumb_register_packfiles",
   "install_keyboard",
   "install_timer",
   "install_sound -1 0",
   "srand",
   "set_color_depth 32",
   "set_gfx_mode 2 640x480 0x0",
   "create_video_bitmap 640x480",
   "create_video_bitmap 640x480",
   "create_bitmap 640x480",
   "load_datafile sounds.dat",
   "install_int_ex 19886",
   "fopen tapeswirl.mod rb",
   "dumb_load_mod_quick tapeswirl.mod",
   "al_start_duh 1 0 1.000000 4096 22050, player at 320.000000 460.000000, back page_b",
   "fopen kx52.cpp r",
};

const std::vector<std::string> SHUTDOWN = {"remove_timer", "remove_sound", "allegro_exit"};

// The events of one turn that runs `ticks` ticks and shows `page`.
std::vector<std::string> turn(int ticks, const std::string &page, const std::string &shown)
{
   std::vector<std::string> events(ticks, "tick on a cleared page");
   events.push_back("show " + page + shown);
   events.push_back(std::string("vsync, back ") + (page == "page_a" ? "page_b" : "page_a"));
   events.push_back("al_poll_duh");
   return events;
}

// Three turns: the nine ticks counted in start-up all run in the first,
// whose frame already shows the line scrolled in by the eighth; none in the
// second, which still clears, draws, shows, swaps, waits and polls; two in
// the third. Esc, held after it, ends the loop before a fourth is drawn.
TEST(MainOrder, StartUpEachTurnAndShutdownInTheirOrder)
{
   esc_after_turn = 3;
   ASSERT_EQ(run_game(), 0);

   std::vector<std::string> want = START_UP;
   for (const auto &t : {turn(9, "page_b", ", text on top, tick 9"), turn(0, "page_a", ", text on top, tick 9"),
                         turn(2, "page_b", ", text on top, tick 11")})
      want.insert(want.end(), t.begin(), t.end());
   want.insert(want.end(), SHUTDOWN.begin(), SHUTDOWN.end());
   EXPECT_EQ(events, want);
}

// An Esc tap, let go before the loop looks, ends the loop as a held Esc does.
TEST(MainOrder, AnEscTapBetweenTwoTurnsEndsTheLoop)
{
   esc_after_turn = -1;
   esc_tap_after_turn = 3;
   ASSERT_EQ(run_game(), 0);
   esc_tap_after_turn = -1;

   std::vector<std::string> want = START_UP;
   for (const auto &t : {turn(9, "page_b", ", text on top, tick 9"), turn(0, "page_a", ", text on top, tick 9"),
                         turn(2, "page_b", ", text on top, tick 11")})
      want.insert(want.end(), t.begin(), t.end());
   want.insert(want.end(), SHUTDOWN.begin(), SHUTDOWN.end());
   EXPECT_EQ(events, want);
}

// Esc held when the loop is first reached: no tick runs and nothing is drawn.
TEST(MainOrder, EscHeldAtTheFirstTurnEndsBeforeAnyFrame)
{
   esc_after_turn = 0;
   ASSERT_EQ(run_game(), 0);

   std::vector<std::string> want = START_UP;
   want.insert(want.end(), SHUTDOWN.begin(), SHUTDOWN.end());
   EXPECT_EQ(events, want);
}

}  // namespace
