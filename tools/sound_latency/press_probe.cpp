// Presses keys in the programs' windows through XTest at random moments and
// prints when, for tools/sound_latency.sh: the game on display GAME (window
// GAME_WINDOW), the bare press program on display BARE and, when given, the
// same program through Allegro's own ALSA driver on display STOCK. Each
// round, in turn: Space in the game, Space in each bare program, then an
// arrow in the game, whose window is read back through XShm until the "@"
// has moved.
// Between presses it waits a random 350 to 650 ms, so presses fall at any
// phase of the programs' ticks and of the sound server's cycles.
// Prints one line a press, times in CLOCK_MONOTONIC nanoseconds:
//   sound game PRESS    sound bare PRESS    sound stock PRESS
//   picture game PRESS SHOWN
// (SHOWN is 0 when the "@" had not moved within a second). With "sound"
// after ROUNDS the arrow is left out: the read back spins on a core for
// up to a second, which under Wine, where it never sees the move, took
// the time the programs' sound needed on a machine of two cores.
// Usage: press_probe GAME GAME_WINDOW BARE BARE_WINDOW ROUNDS
//                    [STOCK STOCK_WINDOW | sound]
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <unistd.h>

namespace {

// The band of the window the player moves in: rows 440 to 479.
constexpr int BAND_Y = 440;
constexpr int BAND_H = 40;

long long now_ns(void)
{
   timespec t;
   clock_gettime(CLOCK_MONOTONIC, &t);
   return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

void sleep_ns(long long ns)
{
   timespec t = {(time_t)(ns / 1000000000LL), (long)(ns % 1000000000LL)};
   nanosleep(&t, nullptr);
}

// Opens DISPLAY and gives WINDOW the keyboard's focus. With
// KX52_FOCUS_BY_POINTER set (Wine) the pointer is moved into the window
// instead and X's default focus follows it: Wine's windows let go of the
// keyboard when the focus is set on them from outside.
Display *open_window(const char *name, Window window)
{
   Display *display = XOpenDisplay(name);
   if (!display) {
      fprintf(stderr, "press_probe: cannot open display %s\n", name);
      exit(1);
   }
   if (getenv("KX52_FOCUS_BY_POINTER"))
      XWarpPointer(display, None, window, 0, 0, 0, 0, 320, 240);
   else
      XSetInputFocus(display, window, RevertToParent, CurrentTime);
   XSync(display, False);
   return display;
}

// Presses KEY, returns the moment just before, and lets it go 30 ms later.
long long tap(Display *display, KeySym key)
{
   KeyCode code = XKeysymToKeycode(display, key);
   long long pressed = now_ns();
   XTestFakeKeyEvent(display, code, True, 0);
   XFlush(display);
   sleep_ns(30000000LL);
   XTestFakeKeyEvent(display, code, False, 0);
   XFlush(display);
   return pressed;
}

struct BAND {
   XImage *image;
   XShmSegmentInfo shm;
   char *before;
};

// Makes a shared-memory image of the window's band.
BAND make_band(Display *display, Window window)
{
   BAND band;
   XWindowAttributes attributes;
   XGetWindowAttributes(display, window, &attributes);
   band.image = XShmCreateImage(display, attributes.visual, (unsigned)attributes.depth, ZPixmap,
                                nullptr, &band.shm, (unsigned)attributes.width, BAND_H);
   size_t size = (size_t)band.image->bytes_per_line * BAND_H;
   band.shm.shmid = shmget(IPC_PRIVATE, size, IPC_CREAT | 0600);
   band.shm.shmaddr = band.image->data = (char *)shmat(band.shm.shmid, nullptr, 0);
   band.shm.readOnly = False;
   XShmAttach(display, &band.shm);
   XSync(display, False);
   shmctl(band.shm.shmid, IPC_RMID, nullptr);
   band.before = (char *)malloc(size);
   return band;
}

// Presses KEY in the game and reads the band back until it changes;
// returns the moment of the change, 0 when none came within a second.
long long press_until_moved(Display *display, Window window, BAND *band, KeySym key,
                            long long *pressed)
{
   size_t size = (size_t)band->image->bytes_per_line * BAND_H;
   XShmGetImage(display, window, band->image, 0, BAND_Y, AllPlanes);
   memcpy(band->before, band->image->data, size);
   KeyCode code = XKeysymToKeycode(display, key);
   *pressed = now_ns();
   XTestFakeKeyEvent(display, code, True, 0);
   XFlush(display);
   long long shown = 0;
   while (now_ns() - *pressed < 1000000000LL) {
      XShmGetImage(display, window, band->image, 0, BAND_Y, AllPlanes);
      if (memcmp(band->before, band->image->data, size) != 0) {
         shown = now_ns();
         break;
      }
   }
   // The arrow is held until the move shows, then let go: one step or two.
   XTestFakeKeyEvent(display, code, False, 0);
   XFlush(display);
   return shown;
}

}   // namespace

int main(int argc, char **argv)
{
   if (argc != 6 && argc != 8 && !(argc == 7 && strcmp(argv[6], "sound") == 0)) {
      fprintf(stderr, "usage: press_probe GAME GAME_WINDOW BARE BARE_WINDOW ROUNDS "
                      "[STOCK STOCK_WINDOW | sound]\n");
      return 2;
   }
   bool pictures = argc != 7;
   Window game_window = (Window)strtoul(argv[2], nullptr, 0);
   Window bare_window = (Window)strtoul(argv[4], nullptr, 0);
   int rounds = atoi(argv[5]);
   Display *game = open_window(argv[1], game_window);
   Display *bare = open_window(argv[3], bare_window);
   Display *stock =
      argc == 8 ? open_window(argv[6], (Window)strtoul(argv[7], nullptr, 0)) : nullptr;
   BAND band = make_band(game, game_window);
   std::mt19937 random((unsigned)now_ns());
   std::uniform_int_distribution<long long> pause(350000000LL, 650000000LL);
   for (int round = 0; round < rounds; round++) {
      printf("sound game %lld\n", tap(game, XK_space));
      sleep_ns(pause(random));
      printf("sound bare %lld\n", tap(bare, XK_space));
      sleep_ns(pause(random));
      if (stock) {
         printf("sound stock %lld\n", tap(stock, XK_space));
         sleep_ns(pause(random));
      }
      if (!pictures)
         continue;
      long long pressed = 0;
      long long shown =
         press_until_moved(game, game_window, &band, round % 2 ? XK_Left : XK_Right, &pressed);
      printf("picture game %lld %lld\n", pressed, shown);
      fflush(stdout);
      sleep_ns(pause(random));
   }
   return 0;
}
