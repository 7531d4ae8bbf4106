// The window's icon under X11: the player's yellow "@" firing at green text,
// 16 by 16, the picture of assets/kx52.ico. assets/generate/make_icon
// draws it and writes both; paste its array here whenever the picture changes.
#include <allegro.h>

#if defined ALLEGRO_WITH_XWINDOWS && defined ALLEGRO_USE_CONSTRUCTOR

// Allegro's X11 port gives every window it opens the XPM picture this
// points to; by default its own 48 by 48 icon.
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

// Runs before main, so the picture is in place before the window opens.
CONSTRUCTOR_FUNCTION(static void set_window_icon(void));
static void set_window_icon(void)
{
   allegro_icon = kx52_icon_xpm;
}

#endif
