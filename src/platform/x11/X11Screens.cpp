// The monitors as the desktop reports them: RandR where the server has it, else the X screen.

// Before Xlib, whose macros take some of the host seam's names.
#include "platform/x11/X11Screens.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/x11/X11Display.h"

#ifdef DUARELLE_HAVE_XRANDR
#include <X11/extensions/Xrandr.h>
#endif

namespace {

// "Xft.dpi" from the server's resources, the setting desktops use for the screen's density.
int ResourceDpi(Display* display) {
  const char* resources = XResourceManagerString(display);
  if (resources == nullptr) {
    return 0;
  }
  const char* found = std::strstr(resources, "Xft.dpi:");
  if (found == nullptr) {
    return 0;
  }
  const double dpi = std::strtod(found + std::strlen("Xft.dpi:"), nullptr);
  if (dpi < 24 || dpi > 960) {
    return 0;
  }
  return static_cast<int>(std::lround(dpi));
}

// The part of each monitor that the desktop's panels leave free: the window manager's work area
// of the current desktop (one rectangle over all monitors), cut to the monitor. Without a window
// manager, or where the two do not meet, the whole monitor.
void SetWorkAreas(const X11Display& connection, std::vector<HostScreen>& screens) {
  if (!connection.WmRunning()) {
    return;
  }
  Display* display = connection.Get();
  const Atom workArea = XInternAtom(display, "_NET_WORKAREA", False);
  const Atom currentDesktop = XInternAtom(display, "_NET_CURRENT_DESKTOP", False);
  const std::vector<long> areas = connection.ReadLongs(connection.Root(), workArea, XA_CARDINAL);
  const std::vector<long> current =
      connection.ReadLongs(connection.Root(), currentDesktop, XA_CARDINAL);
  std::size_t desktop = current.empty() || current[0] < 0 ? 0 : std::size_t(current[0]);
  if (areas.size() < 4 * (desktop + 1)) {
    desktop = 0;
  }
  if (areas.size() < 4) {
    return;
  }
  const long areaLeft = areas[4 * desktop];
  const long areaTop = areas[4 * desktop + 1];
  const long areaRight = areaLeft + areas[4 * desktop + 2];
  const long areaBottom = areaTop + areas[4 * desktop + 3];
  for (HostScreen& screen : screens) {
    const long left = std::max<long>(screen.left, areaLeft);
    const long top = std::max<long>(screen.top, areaTop);
    const long right = std::min<long>(screen.left + screen.width, areaRight);
    const long bottom = std::min<long>(screen.top + screen.height, areaBottom);
    if (right > left && bottom > top) {
      screen.workLeft = static_cast<int>(left);
      screen.workTop = static_cast<int>(top);
      screen.workWidth = static_cast<int>(right - left);
      screen.workHeight = static_cast<int>(bottom - top);
    }
  }
}

}  // namespace

X11Screens::X11Screens(const X11Display& display) : display_(display) {
  primary_ = Measure().front();
}

#ifdef DUARELLE_HAVE_XRANDR
namespace {

// Adds a screen, the primary in front.
void AddScreen(std::vector<HostScreen>& screens, const HostScreen& screen, bool primary) {
  if (screen.width <= 0 || screen.height <= 0) {
    return;
  }
  screens.insert(primary ? screens.begin() : screens.end(), screen);
}

// The monitors as the desktop sees them (outputs, or areas the user set up): RandR 1.5.
void AddMonitors(Display* display, ::Window root, int dpi, std::vector<HostScreen>& screens) {
  int count = 0;
  if (XRRMonitorInfo* monitors = XRRGetMonitors(display, root, True, &count)) {
    for (int i = 0; i < count; ++i) {
      const XRRMonitorInfo& monitor = monitors[i];
      AddScreen(screens, {monitor.width, monitor.height, dpi, monitor.x, monitor.y},
                monitor.primary != 0);
    }
    XRRFreeMonitors(monitors);
  }
}

// The outputs' CRTCs, the primary output's first: what a server before RandR 1.5 tells.
void AddCrtcs(Display* display, ::Window root, int dpi, std::vector<HostScreen>& screens) {
  XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
  if (resources == nullptr) {
    return;
  }
  RRCrtc primaryCrtc = 0;
  if (const RROutput primary = XRRGetOutputPrimary(display, root)) {
    if (XRROutputInfo* output = XRRGetOutputInfo(display, resources, primary)) {
      primaryCrtc = output->crtc;
      XRRFreeOutputInfo(output);
    }
  }
  for (int i = 0; i < resources->ncrtc; ++i) {
    if (XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, resources, resources->crtcs[i])) {
      AddScreen(
          screens,
          {static_cast<int>(crtc->width), static_cast<int>(crtc->height), dpi, crtc->x, crtc->y},
          resources->crtcs[i] == primaryCrtc);
      XRRFreeCrtcInfo(crtc);
    }
  }
  XRRFreeScreenResources(resources);
}

}  // namespace
#endif

std::vector<HostScreen> X11Screens::Measure() const {
  Display* display = display_.Get();
  // One density for every monitor: the desktop's setting.
  const int resourceDpi = ResourceDpi(display);
  const int dpi = resourceDpi > 0 ? resourceDpi : 96;
  std::vector<HostScreen> screens;
#ifdef DUARELLE_HAVE_XRANDR
  int eventBase = 0;
  int errorBase = 0;
  int major = 0;
  int minor = 0;
  // Without a primary the first screen stands for it.
  if (XRRQueryExtension(display, &eventBase, &errorBase) &&
      XRRQueryVersion(display, &major, &minor)) {
    if (major > 1 || (major == 1 && minor >= 5)) {
      AddMonitors(display, display_.Root(), dpi, screens);
    } else if (major == 1 && minor >= 3) {
      AddCrtcs(display, display_.Root(), dpi, screens);
    }
  }
#endif
  if (screens.empty()) {
    screens.push_back({DisplayWidth(display, display_.Screen()),
                       DisplayHeight(display, display_.Screen()), dpi, 0, 0});
  }
  SetWorkAreas(display_, screens);
  return screens;
}
