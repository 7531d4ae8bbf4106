// The window at a whole multiple of the game's 640 by 480 pixels.
#ifndef KX52_WINDOW_SCALE_H
#define KX52_WINDOW_SCALE_H

void scale_window(int scale);

#endif
