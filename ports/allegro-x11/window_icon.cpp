// The window's icon under X11: the player's yellow "@" firing at green text,
// 16 by 16, the picture of assets/kx52.ico. assets/generate/make_icon
// draws it and writes both; paste its array here whenever the picture changes.
#include "state/platform.h"

// Allegro's X11 port gives every window it opens the XPM picture this
// points to; by default its own 48 by 48 icon. Its internal header, which
// declares it, is not installed.
extern "C" void *allegro_icon;

// clang-format off
static const char *kx52_icon_xpm[] = {
   "16 16 3 1",
   "  c #000000",
   ". c #00FF00",
   "@ c #FFFF00",
   "...             ",
   " ..             ",
   " ..  .. ..   .. ",
   " .. ..   .. ..  ",
   " ....     ...   ",
   " .. ..   .. ..  ",
   "...  ..@@.   .. ",
   "       @@       ",
   "       @@       ",
   "     @@@@@      ",
   "    @@   @@     ",
   "    @@ @@@@     ",
   "    @@ @@@@     ",
   "    @@ @@@      ",
   "    @@          ",
   "     @@@@@      "
};
// clang-format on

// Points Allegro at the picture; allegro_init opens the window, so call
// before it.
void set_window_icon(void)
{
   allegro_icon = kx52_icon_xpm;
}
