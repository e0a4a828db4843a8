#pragma once

// X names some of its event types as the host seam names its own: include after the X headers,
// and use these names for X's.
#include <X11/X.h>

constexpr int kXFocusIn = FocusIn;
constexpr int kXExpose = Expose;
constexpr int kXKeyPress = KeyPress;
constexpr int kXKeyRelease = KeyRelease;
#undef FocusIn
#undef Expose
#undef KeyPress
#undef KeyRelease
