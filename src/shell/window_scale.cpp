// The window's scale where X11 is not the display (src/shell/x11_scale.cpp
// is): on Windows the windowed DirectDraw driver stretches each pixel (its
// fix in cmake/patches/allegro-window-scale.patch); the browser scales its
// canvas itself.
#include <allegro.h>

#ifndef ALLEGRO_WITH_XWINDOWS
#include "shell/window_scale.h"

// Shows the game at SCALE times its size (0: the largest that fits the
// screen); call once the graphics mode is set.
void scale_window(int scale)
{
#ifdef ALLEGRO_WINDOWS
   win_set_window_scale(scale);
#else
   (void)scale;
#endif
}

#endif
