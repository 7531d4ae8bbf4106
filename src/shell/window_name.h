// The name the window manager and docks know the game's window by.
#ifndef KX52_WINDOW_NAME_H
#define KX52_WINDOW_NAME_H

void name_window(void);

#endif
