#pragma once

// Internal to the X11 host: minimizing and restoring the application as a whole.

#include <functional>
#include <vector>

#include "platform/x11/X11RestoreWatch.h"

class X11Display;
union _XEvent;
typedef union _XEvent XEvent;

// What minimizing asks of one of the application's windows.
class X11Minimizable {
 public:
  // Shown as far as the toolkit is concerned (mapped, iconified or waiting for the restore).
  virtual bool Shown() const = 0;
  // Goes to the taskbar button (or off screen where no window manager runs).
  virtual void Iconify() = 0;
  // Mapped straight onto the taskbar button (a minimized start).
  virtual void MapIconic() = 0;
  // Back on screen where it was.
  virtual void MapAgain() = 0;

 protected:
  ~X11Minimizable() = default;
};

// The application's minimized state and the windows that come back with its restore: those
// shown when it was minimized or, with nothing shown yet and a window manager to keep it, the
// main window mapped onto its taskbar button.
class X11Minimizer {
 public:
  bool Minimized() const { return minimized_; }
  // Minimizes `windows` (every window of the application, `main` among them or null);
  // `wmRunning` is asked only where nothing is shown.
  void Minimize(const std::vector<X11Minimizable*>& windows, X11Minimizable* main,
                const std::function<bool()>& wmRunning);
  // Brings back those of them still shown.
  void Restore();
  // The window is going.
  void Forget(const X11Minimizable* window);

 private:
  bool minimized_ = false;
  std::vector<X11Minimizable*> toRestore_;
};

// What a map, unmap or property change says about a window the program iconified (it reads the
// window's WM_STATE or _NET_WM_STATE where one of them changed).
X11WindowNews NewsOf(const X11Display& display, unsigned long window, const XEvent& event);
