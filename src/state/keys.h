// The keys the game watches, and the latch of their presses between
// Allegro's input thread and the main thread: the keyboard callback latches
// every press of a watched key, so a tap between two looks still counts
// once. The one list of the game's keys: the rules, the text reader and the
// platform's own input reading all go by it.
#ifndef KX52_KEYS_H
#define KX52_KEYS_H

#include <allegro.h>

// A watched key: Allegro's scancode, and its bit in keys_down and
// keys_latched.
struct WATCHED_KEY {
   int scancode;
   unsigned bit;
};

constexpr WATCHED_KEY WATCHED_KEYS[] = {
   {KEY_ESC, 1},     // ends the game, and a wait on the text
   {KEY_SPACE, 2},   // fires
   {KEY_LEFT, 4},    // moves the player left
   {KEY_RIGHT, 8},   // and right
};

unsigned watched_bit(int scancode);
void latch_key_event(int scancode);
bool key_held_or_tapped(int scancode);
bool key_held_or_latched(int scancode);

#endif
