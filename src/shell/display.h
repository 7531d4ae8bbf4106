// Losing the display ends the game at once, with one line and status 1.
#ifndef KX52_DISPLAY_H
#define KX52_DISPLAY_H

void catch_display_loss(void);

#endif
