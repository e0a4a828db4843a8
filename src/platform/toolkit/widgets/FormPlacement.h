#pragma once

#include <vector>

#include "platform/seams/WindowHost.h"
#include "platform/toolkit/drawing/Types.h"

// Where a form goes on the desktop, as pure functions of the screens: the toolkit's forms ask
// these, and tests ask them with tables of screens.

// The screen that holds a desktop point; a point on none belongs to the nearest one (the first
// of those equally near). An empty list gives an empty screen.
HostScreen ScreenHolding(const std::vector<HostScreen>& screens, int x, int y);

// Where a window of `size` centred at `centred` starts along one axis of an area: where it
// would pass the area's far edge it is moved back, and where it is larger than the area its
// start is the area's, so that its top and left (title and close glyph) can always be reached.
int KeptReachable(int centred, int size, int areaStart, int areaSize);

// The top-left of a window of this size centred on the whole screen, kept reachable inside the
// screen's work area (the whole screen where it has none).
HostPoint CentredOn(const HostScreen& screen, int width, int height);

// A form's outer place on the desktop and its client size.
struct FormBounds {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};

// Where a form of `width` x `height` comes up on `screen` at its first showing: `shown`, and the
// top-left it goes back to when it is restored from maximized. `designed` is the top-left the
// form was given, kept where its position is poDesigned. A maximized form fills the screen.
struct FirstPlace {
  FormBounds shown;
  HostPoint restored;
};
FirstPlace FirstPlaceOn(const HostScreen& screen, TPosition position, TWindowState state,
                        HostPoint designed, int width, int height);
