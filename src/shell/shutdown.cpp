// Shutdown after the loop, watched by the platform: removing the sound may
// wait on a thread that a stalled sound output holds for ever.
#include <allegro.h>

#include "shell/shutdown.h"
#include "state/platform.h"

// Removes the timer and the sound and closes the library, then ends the
// process by the signal that ended the loop, if one did.
void shut_down(void)
{
   start_shutdown_watch();
   remove_timer();
   remove_sound();
   end_shutdown_watch();
   allegro_exit();
   end_by_quit_signal();
}
