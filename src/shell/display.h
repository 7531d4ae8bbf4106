// Losing the display ends the game at once, with one line and status 1;
// a 15-bit display gets the colours right.
#ifndef KX52_DISPLAY_H
#define KX52_DISPLAY_H

void catch_display_loss(void);
void fix_display_colours(void);

#endif
