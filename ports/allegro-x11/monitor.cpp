// The monitor a window opens on and the part of it a window may take: the
// monitor under the pointer (else the primary, else the first), as RandR
// 1.5 lists them, else as Xinerama does, else the whole screen; less the
// panels on it, as the window manager tells them (its work area, and the
// struts of the panels' own windows).
#include <algorithm>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xinerama.h>
#include <X11/extensions/Xrandr.h>

#include "allegro-x11/x11_port.h"
#include "state/game_state.h"

// Xlibint.h's own min and max would hide std::min and std::max.
#undef min
#undef max

constexpr int MAX_MONITORS = 16;
constexpr int MAX_DESKTOPS = 32;

// The largest scale whose window, with room for its frame, fits W by H.
int fitting_scale(int w, int h)
{
   int fit = std::min((w - FRAME_W) / WINDOW_W, (h - FRAME_H) / WINDOW_H);
   return std::max(1, std::min(fit, MAX_WINDOW_SCALE));
}

// The index of the monitor holding the point PX PY, else PRIMARY, else 0.
int monitor_at(const AREA *monitors, int count, int px, int py, int primary)
{
   for (int k = 0; k < count; k++) {
      const AREA &m = monitors[k];
      if (px >= m.x && px < m.x + m.w && py >= m.y && py < m.y + m.h)
         return k;
   }
   return primary >= 0 && primary < count ? primary : 0;
}

// The part of A inside B; empty (w or h 0) when they do not meet.
AREA intersect(AREA a, AREA b)
{
   int left = std::max(a.x, b.x), top = std::max(a.y, b.y);
   int right = std::min(a.x + a.w, b.x + b.w), bottom = std::min(a.y + a.h, b.y + b.h);
   return {left, top, std::max(0, right - left), std::max(0, bottom - top)};
}

// Takes from AREA the panel that STRUT reserves (_NET_WM_STRUT_PARTIAL's
// twelve numbers: the left, right, top and bottom widths from the screen's
// edges, then the start and end of each along its edge) where it reaches
// into AREA, on a screen of SCREEN_W by SCREEN_H.
void cut_strut(AREA *area, const long strut[12], int screen_w, int screen_h)
{
   // Each edge's panel as a rectangle of the screen.
   const AREA panels[4] = {
      {0, (int)strut[4], (int)strut[0], (int)(strut[5] - strut[4] + 1)},
      {screen_w - (int)strut[1], (int)strut[6], (int)strut[1], (int)(strut[7] - strut[6] + 1)},
      {(int)strut[8], 0, (int)(strut[9] - strut[8] + 1), (int)strut[2]},
      {(int)strut[10], screen_h - (int)strut[3], (int)(strut[11] - strut[10] + 1), (int)strut[3]},
   };
   for (int edge = 0; edge < 4; edge++) {
      AREA in = intersect(panels[edge], *area);
      if (in.w == 0 || in.h == 0)
         continue;
      int right = area->x + area->w, bottom = area->y + area->h;
      if (edge == 0)
         area->x = in.x + in.w;
      else if (edge == 1)
         right = in.x;
      else if (edge == 2)
         area->y = in.y + in.h;
      else
         bottom = in.y;
      area->w = std::max(0, right - area->x);
      area->h = std::max(0, bottom - area->y);
   }
}

// Reads COUNT 32-bit numbers of a window's property into TO; false unless
// the property holds at least that many.
static bool read_longs(Display *display, Window window, const char *name, long *to,
                       unsigned long count)
{
   Atom property = XInternAtom(display, name, True), type;
   int format;
   unsigned long got, left;
   unsigned char *data = nullptr;
   if (property == None
       || XGetWindowProperty(display, window, property, 0, (long)count, False, AnyPropertyType,
                             &type, &format, &got, &left, &data)
             != Success)
      return false;
   bool whole = data && format == 32 && got >= count;
   if (whole)
      std::copy((const long *)data, (const long *)data + count, to);
   if (data)
      XFree(data);
   return whole;
}

// The monitors RandR 1.5 lists; *PRIMARY is the index of the primary one.
static int randr_monitors(Display *display, Window root, AREA *monitors, int *primary)
{
   int event, error, major = 0, minor = 0, count = 0;
   if (!XRRQueryExtension(display, &event, &error) || !XRRQueryVersion(display, &major, &minor)
       || major < 1 || (major == 1 && minor < 5))
      return 0;
   XRRMonitorInfo *info = XRRGetMonitors(display, root, True, &count);
   count = info ? std::min(count, MAX_MONITORS) : 0;
   for (int k = 0; k < count; k++) {
      monitors[k] = {info[k].x, info[k].y, info[k].width, info[k].height};
      if (info[k].primary)
         *primary = k;
   }
   if (info)
      XRRFreeMonitors(info);
   return count;
}

// The screens Xinerama lists.
static int xinerama_screens(Display *display, AREA *monitors)
{
   int event, error, count = 0;
   if (!XineramaQueryExtension(display, &event, &error) || !XineramaIsActive(display))
      return 0;
   XineramaScreenInfo *info = XineramaQueryScreens(display, &count);
   count = info ? std::min(count, MAX_MONITORS) : 0;
   for (int k = 0; k < count; k++)
      monitors[k] = {info[k].x_org, info[k].y_org, info[k].width, info[k].height};
   if (info)
      XFree(info);
   return count;
}

// The monitors of the screen: RandR 1.5's, else Xinerama's, else the screen
// itself; *PRIMARY is the index of the primary one. A server that joins
// screens with Xinerama tells RandR of its first screen only: Xinerama's
// list is taken when it is the longer.
static int list_monitors(Display *display, int screen, AREA *monitors, int *primary)
{
   AREA joined[MAX_MONITORS];
   *primary = 0;
   int count = randr_monitors(display, RootWindow(display, screen), monitors, primary);
   int screens = xinerama_screens(display, joined);
   if (screens > count) {
      std::copy(joined, joined + screens, monitors);
      count = screens;
      *primary = 0;
   }
   if (count == 0) {
      monitors[0] = {0, 0, DisplayWidth(display, screen), DisplayHeight(display, screen)};
      count = 1;
   }
   return count;
}

// Takes from AREA the struts of every window the manager lists.
static void cut_panels(Display *display, int screen, AREA *area)
{
   Window root = RootWindow(display, screen);
   Atom list = XInternAtom(display, "_NET_CLIENT_LIST", True), type;
   int format;
   unsigned long count, left;
   unsigned char *data = nullptr;
   if (list == None
       || XGetWindowProperty(display, root, list, 0, 1024, False, XA_WINDOW, &type, &format, &count,
                             &left, &data)
             != Success
       || !data || format != 32) {
      if (data)
         XFree(data);
      return;
   }
   const long *windows = (const long *)data;
   for (unsigned long k = 0; k < count; k++) {
      long strut[12] = {};
      // A plain strut reserves its edges whole.
      if (!read_longs(display, (Window)windows[k], "_NET_WM_STRUT_PARTIAL", strut, 12)) {
         if (!read_longs(display, (Window)windows[k], "_NET_WM_STRUT", strut, 4))
            continue;
         strut[5] = strut[7] = DisplayHeight(display, screen) - 1;
         strut[9] = strut[11] = DisplayWidth(display, screen) - 1;
      }
      cut_strut(area, strut, DisplayWidth(display, screen), DisplayHeight(display, screen));
   }
   XFree(data);
}

// The part of the monitor the window opens on that it may take.
AREA window_area(Display *display, int screen)
{
   AREA monitors[MAX_MONITORS];
   int primary;
   int count = list_monitors(display, screen, monitors, &primary);
   Window root = RootWindow(display, screen), child;
   int px = -1, py = -1, wx, wy;
   unsigned mask;
   if (!XQueryPointer(display, root, &root, &child, &px, &py, &wx, &wy, &mask))
      px = py = -1;
   AREA area = monitors[monitor_at(monitors, count, px, py, primary)];
   // The work area of the current desktop: four numbers a desktop.
   long desktop = 0, work[4 * MAX_DESKTOPS] = {};
   read_longs(display, root, "_NET_CURRENT_DESKTOP", &desktop, 1);
   desktop = std::max(0L, std::min(desktop, (long)MAX_DESKTOPS - 1));
   if (read_longs(display, root, "_NET_WORKAREA", work, 4 * (unsigned long)(desktop + 1))) {
      const long *own = work + 4 * desktop;
      AREA in = intersect(area, {(int)own[0], (int)own[1], (int)own[2], (int)own[3]});
      if (in.w > 0 && in.h > 0)
         area = in;
   }
   cut_panels(display, screen, &area);
   return area;
}
