#pragma once

// Internal to the X11 host: the connection, its atoms and small property helpers.

#include <X11/Xlib.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/x11/X11VisualChoice.h"

struct X11Atoms {
  Atom wmProtocols;
  Atom wmDeleteWindow;
  Atom netWmPing;
  Atom wmState;
  Atom wmChangeState;
  Atom motifWmHints;
  Atom utf8String;
  Atom netWmName;
  Atom netWmIcon;
  Atom netWmPid;
  Atom netWmState;
  Atom netWmStateModal;
  Atom netWmStateHidden;
  Atom netWmWindowType;
  Atom netWmWindowTypeDialog;
  Atom netWmWindowTypeNormal;
  Atom netWmMoveResize;
  Atom netSupported;
  Atom netSupportingWmCheck;
  Atom netActiveWindow;
  Atom netFrameExtents;
};

// One connection to the X server, closed with the object.
class X11Display {
 public:
  // Opens the display that DISPLAY names; null when there is none to open, or when its screen
  // cannot show the program's pixels (`problem` then says why).
  static std::unique_ptr<X11Display> Open(std::string& problem);
  ~X11Display();
  X11Display(const X11Display&) = delete;
  X11Display& operator=(const X11Display&) = delete;

  Display* Get() const { return display_; }
  ::Window Root() const { return root_; }
  int Screen() const { return screen_; }
  const X11Atoms& Atoms() const { return atoms_; }
  // What every window of the program is made with.
  const X11Visual& WindowVisual() const { return visual_; }

  // True while a window manager that follows the desktop conventions runs and lists `atom`
  // among what it supports. Asked anew each time: a window manager may come or go.
  bool WmSupports(Atom atom) const;
  // True while a window manager announces itself on the root window.
  bool WmRunning() const;

  std::vector<long> ReadLongs(::Window window, Atom property, Atom type) const;
  std::vector<Atom> ReadAtoms(::Window window, Atom property) const;
  // A 32-bit client message about `window` to the window manager on the root.
  void SendToWm(::Window window, Atom type, long l0, long l1, long l2, long l3, long l4) const;

 private:
  explicit X11Display(Display* display);
  ::Window WmCheckWindow() const;

  Display* display_;
  int screen_;
  ::Window root_;
  X11Atoms atoms_{};
  X11Visual visual_;
};

// While alive, protocol errors on the display are recorded instead of ending the program
// (for requests that may fail for reasons outside our control, such as a window the user
// destroyed or a shared-memory attach on a remote display).
class X11ErrorTrap {
 public:
  explicit X11ErrorTrap(Display* display);
  ~X11ErrorTrap();
  X11ErrorTrap(const X11ErrorTrap&) = delete;
  X11ErrorTrap& operator=(const X11ErrorTrap&) = delete;
  // Waits for the server to answer every request so far; true when one of them failed.
  bool Failed();

 private:
  Display* display_;
  int start_ = 0;
  int (*previous_)(Display*, XErrorEvent*);
};
