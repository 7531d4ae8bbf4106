// Floods the X server with synthetic input through XTest, as fast as it
// goes, for the end-to-end tests of the game under input floods.
//
//   x_flood motion SECONDS   pointer motion over the middle of the screen
//   x_flood keys SECONDS     presses and releases of "a", a key no game uses
//
// Prints the events sent per second on stdout.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

// Sends one event of the kind named; EVEN alternates positions or states.
static void send_one(Display *display, bool motion, KeyCode code, bool even)
{
   if (motion)
      XTestFakeMotionEvent(display, -1, even ? 300 : 340, even ? 230 : 250, CurrentTime);
   else
      XTestFakeKeyEvent(display, code, even ? True : False, CurrentTime);
}

int main(int argc, char *argv[])
{
   if (argc != 3 || (strcmp(argv[1], "motion") != 0 && strcmp(argv[1], "keys") != 0)) {
      fprintf(stderr, "usage: x_flood motion|keys SECONDS\n");
      return 2;
   }
   bool motion = strcmp(argv[1], "motion") == 0;
   double seconds = atof(argv[2]);
   Display *display = XOpenDisplay(NULL);
   if (!display) {
      fprintf(stderr, "x_flood: cannot open the display\n");
      return 1;
   }
   KeyCode code = XKeysymToKeycode(display, XK_a);
   auto start = std::chrono::steady_clock::now();
   long sent = 0;
   double elapsed = 0;
   while (elapsed < seconds) {
      // A batch, then a flush: the server takes them as fast as it can.
      for (int k = 0; k < 200; k++, sent++)
         send_one(display, motion, code, sent % 2 == 0);
      XFlush(display);
      elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
   }
   if (!motion && sent % 2 == 1)
      send_one(display, false, code, false);   // leave the key released
   XSync(display, False);
   printf("%.0f\n", sent / elapsed);
   XCloseDisplay(display);
   return 0;
}
