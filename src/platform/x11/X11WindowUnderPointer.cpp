// Which of our windows is topmost under a point of the root window.

#include "platform/x11/X11WindowUnderPointer.h"

// Before Xlib, whose macros take some of the host seam's names.
// clang-format off
#include "platform/x11/X11NativeWindow.h"
// clang-format on

#include <X11/Xlib.h>

#include <vector>

#include "platform/x11/X11Display.h"

X11NativeWindow* X11WindowUnderPointer(const X11Display& connection,
                                       const std::vector<X11NativeWindow*>& windows, int rootX,
                                       int rootY) {
  // Ours that hold the point, by the child of the root that carries each.
  struct Hit {
    unsigned long topLevel;
    X11NativeWindow* window;
  };
  std::vector<Hit> hits;
  for (X11NativeWindow* window : windows) {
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
  Display* display = connection.Get();
  ::Window rootReturn = 0;
  ::Window parent = 0;
  ::Window* children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display, connection.Root(), &rootReturn, &parent, &children, &count) == 0) {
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
