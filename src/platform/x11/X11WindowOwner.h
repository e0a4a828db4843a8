#pragma once

// Internal to the X11 host: what one native window needs of the host that made it, so that the
// window knows its host only through this.

#include <vector>

#include "platform/seams/Accessibility.h"

class X11Display;
class X11NativeWindow;

class X11WindowOwner {
 public:
  // The connection the window lives on.
  virtual X11Display& Connection() const = 0;
  // True while the application is on its taskbar button.
  virtual bool Minimized() const = 0;
  // The server time of the latest pointer input (for requests that the window manager judges
  // by how recent they are).
  virtual unsigned long LastInputTime() const = 0;
  // Forgets the releases of an X button already taken from the server (the end of a move).
  virtual void DropQueuedReleases(unsigned button) = 0;
  // The window is going: nothing may refer to it any more.
  virtual void Forget(X11NativeWindow& window) = 0;
  // The window's accessible tree for the accessibility bus (null: it is going), whether a screen
  // reader may listen there, and what changed in the tree. Without the bus they do nothing.
  virtual void SetAccessible(X11NativeWindow& /*window*/, AccessibleWindow* /*tree*/) {}
  virtual bool AccessibilityActive() const { return false; }
  virtual void AccessibleChanged(X11NativeWindow& /*window*/,
                                 const std::vector<AccessibleEvent>& /*events*/) {}

 protected:
  ~X11WindowOwner() = default;
};
