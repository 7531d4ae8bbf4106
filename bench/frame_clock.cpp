// Notes when an X11 program shows a whole frame, for tools/cpu_share.sh.
// Loaded with LD_PRELOAD into the game or the bare loop, it writes the
// moment of every XShmPutImage and XPutImage that covers at least 640 by
// 480 pixels (a shown page, at any scale) to the file KX52_FRAME_LOG, one
// line of seconds each, and passes the call on to Xlib.
#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Appends the current monotonic time when W by H is a whole frame.
void note_frame(unsigned w, unsigned h)
{
   static int log = -2;
   if (w < 640 || h < 480)
      return;
   if (log == -2) {
      const char *path = getenv("KX52_FRAME_LOG");
      log = path ? open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644) : -1;
   }
   if (log < 0)
      return;
   timespec now;
   clock_gettime(CLOCK_MONOTONIC, &now);
   char line[32];
   int n = snprintf(line, sizeof line, "%ld.%09ld\n", (long)now.tv_sec, now.tv_nsec);
   if (write(log, line, (size_t)n) != n)
      log = -1;
}

}   // namespace

extern "C" Bool XShmPutImage(Display *display, Drawable d, GC gc, XImage *image, int src_x,
                             int src_y, int dst_x, int dst_y, unsigned w, unsigned h,
                             Bool send_event)
{
   typedef Bool (*PUT)(Display *, Drawable, GC, XImage *, int, int, int, int, unsigned, unsigned,
                       Bool);
   static PUT xlib_put = (PUT)dlsym(RTLD_NEXT, "XShmPutImage");
   note_frame(w, h);
   return xlib_put(display, d, gc, image, src_x, src_y, dst_x, dst_y, w, h, send_event);
}

extern "C" int XPutImage(Display *display, Drawable d, GC gc, XImage *image, int src_x, int src_y,
                         int dst_x, int dst_y, unsigned w, unsigned h)
{
   typedef int (*PUT)(Display *, Drawable, GC, XImage *, int, int, int, int, unsigned, unsigned);
   static PUT xlib_put = (PUT)dlsym(RTLD_NEXT, "XPutImage");
   note_frame(w, h);
   return xlib_put(display, d, gc, image, src_x, src_y, dst_x, dst_y, w, h);
}
