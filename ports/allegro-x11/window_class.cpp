// The X window's class: Allegro would make its WM_CLASS "allegro".
#include <allegro.h>
#include <xalleg.h>

#include "state/platform.h"

// Names the class "kx52"; X11 reads it when it creates the window.
void name_window_class(void)
{
   xwin_set_window_name("kx52", "kx52");
}
