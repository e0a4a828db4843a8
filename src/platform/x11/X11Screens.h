#pragma once

// Internal to the X11 host: the monitors as the desktop reports them, RandR where the server has
// it, else the X screen, with the work areas the window manager leaves free.

#include <vector>

#include "platform/seams/WindowHost.h"

class X11Display;

class X11Screens {
 public:
  explicit X11Screens(const X11Display& display);

  // Every screen, the primary first, measured anew (asked for only to place a window).
  std::vector<HostScreen> Measure() const;
  // The primary screen as last measured: asked for at every paint of a text.
  const HostScreen& Primary() const { return primary_; }
  // The root window changed size: monitors were added, removed or resized.
  void RootResized() { primary_ = Measure().front(); }

 private:
  const X11Display& display_;
  HostScreen primary_;
};
