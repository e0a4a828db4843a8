#pragma once

// Internal to the X11 host: which of the program's windows is topmost under a point.

#include <vector>

class X11Display;
class X11NativeWindow;

// The shown window among `windows` that is topmost under a point of the root window, or null;
// the server's stacking order decides between windows that overlap there.
X11NativeWindow* X11WindowUnderPointer(const X11Display& display,
                                       const std::vector<X11NativeWindow*>& windows, int rootX,
                                       int rootY);
