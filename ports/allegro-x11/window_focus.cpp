// The keyboard focus without a window manager. X then leaves the focus on
// the pointer's root: keys reach the window only while the pointer is on
// it, and a pointer left elsewhere (at the centre of a large screen, beside
// a window at 0,0) keeps Esc and Space from the game. A manager gives the
// focus by its own rules, and the game leaves it to them.
#include <X11/Xlib.h>
#include <allegro.h>
#include <xalleg.h>

#include "state/platform.h"

// The window a running EWMH manager names on the root window, and on
// itself, as its check; None when no manager runs (a property left by one
// that has ended names a window that is gone or does not name itself).
static Window manager_check(Display *display, Window window)
{
   Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True), type;
   int format;
   unsigned long count, left;
   unsigned char *data = nullptr;
   Window named = None;
   if (check != None
       && XGetWindowProperty(display, window, check, 0, 1, False, AnyPropertyType, &type, &format,
                             &count, &left, &data)
             == Success
       && data && format == 32 && count == 1)
      named = (Window) * (const long *)data;
   if (data)
      XFree(data);
   return named;
}

// Takes the keyboard focus for the game's window when no window manager
// runs; call once the window is mapped.
void focus_window(void)
{
   if (!_xwin.display || _xwin.window == None)
      return;
   XLOCK();
   Window root = RootWindow(_xwin.display, _xwin.screen);
   // A stale check names a window that is gone: reading it is refused, and
   // the game's error handler must not end the game for that.
   XErrorHandler handler = XSetErrorHandler([](Display *, XErrorEvent *) { return 0; });
   Window named = manager_check(_xwin.display, root);
   bool managed = named != None && manager_check(_xwin.display, named) == named;
   XSync(_xwin.display, False);
   XSetErrorHandler(handler);
   if (!managed)
      XSetInputFocus(_xwin.display, _xwin.window, RevertToPointerRoot, CurrentTime);
   XUNLOCK();
}
