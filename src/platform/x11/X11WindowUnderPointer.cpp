// Which of our windows is topmost under a point of the root window.

// Before Xlib, whose macros take some of the host seam's names.
#include "platform/x11/X11WindowHost.h"

#include <X11/Xlib.h>

#include <vector>

#include "platform/x11/X11Display.h"
#include "platform/x11/X11NativeWindow.h"

X11NativeWindow* X11WindowHost::WindowAtRoot(int rootX, int rootY) const {
  // Ours that hold the point, by the child of the root that carries each.
  struct Hit {
    unsigned long topLevel;
    X11NativeWindow* window;
  };
  std::vector<Hit> hits;
  for (X11NativeWindow* window : windows_) {
    if (!window->Shown() || !window->Viewable()) {
      continue;
    }
    const HostPoint origin = window->ClientOrigin();
    if (rootX >= origin.x && rootY >= origin.y && rootX < origin.x + window->Width() &&
        rootY < origin.y + window->Height()) {
      hits.push_back({window->TopLevel(), window});
    }
  }
  if (hits.size() <= 1) {
    return hits.empty() ? nullptr : hits.front().window;
  }
  Display* display = display_->Get();
  ::Window rootReturn = 0;
  ::Window parent = 0;
  ::Window* children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display, display_->Root(), &rootReturn, &parent, &children, &count) == 0) {
    return hits.front().window;
  }
  X11NativeWindow* found = hits.front().window;
  // Children come bottom to top: the last one holding a hit is the topmost.
  for (unsigned i = 0; i < count; ++i) {
    for (const Hit& hit : hits) {
      if (hit.topLevel == children[i]) {
        found = hit.window;
      }
    }
  }
  if (children != nullptr) {
    XFree(children);
  }
  return found;
}
