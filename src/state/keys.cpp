// The latch of short key presses, between Allegro's input thread and the
// main thread.
#include "state/keys.h"
#include "state/game_state.h"

// The bit of a watched key in keys_down and keys_latched, 0 for the others.
unsigned watched_bit(int scancode)
{
   for (const WATCHED_KEY &watched : WATCHED_KEYS)
      if (watched.scancode == scancode)
         return watched.bit;
   return 0;
}

// The keyboard's low-level callback: a press has the scancode, a release the
// scancode plus 128. Runs in the input thread for every press and release.
void latch_key_event(int scancode)
{
   unsigned bit = watched_bit(scancode & 0x7f);
   if (bit == 0)
      return;
   if (scancode & 0x80) {
      game.keys_down.fetch_and(~bit);
      return;
   }
   // A held key comes again as repeated presses; only the first press of a
   // hold is latched, so a hold ends exactly when the key is let go.
   if ((game.keys_down.fetch_or(bit) & bit) == 0)
      game.keys_latched.fetch_or(bit);
}

// Whether a key is held now or was pressed since the last look at it; the
// look takes the latched press.
bool key_held_or_tapped(int scancode)
{
   unsigned bit = watched_bit(scancode);
   bool tapped = (game.keys_latched.fetch_and(~bit) & bit) != 0;
   return key[scancode] || tapped;
}

// Whether a key is held now or was pressed since the last look; the press
// stays latched for the look that takes it.
bool key_held_or_latched(int scancode)
{
   return key[scancode] || (game.keys_latched & watched_bit(scancode)) != 0;
}
