// Names the game's window "kx52": its title everywhere, and where the
// platform has one (X11's WM_CLASS) its class, so that a dock can match the
// window with the menu entry (its StartupWMClass is kx52) and show the
// game's icon.
#include <allegro.h>

#include "shell/window_name.h"
#include "state/platform.h"

// Called before the graphics mode is set: X11 reads the class when it
// creates the window.
void name_window(void)
{
   name_window_class();
   set_window_title("kx52");
}
