// Key presses however short: the keyboard callback latches every press of
// Esc, Space, Left and Right, and each look at a key takes its latch, so a
// tap between two looks still counts once.
#ifndef KX52_KEY_LATCH_H
#define KX52_KEY_LATCH_H

void latch_key_event(int scancode);
bool key_held_or_tapped(int scancode);

#endif
