#pragma once

// Internal to the X11 host: which visual and colour map the program's windows are made with.

#include <X11/Xlib.h>

#include <string>
#include <vector>

#include "platform/x11/X11VisualStrategy.h"

// How the program's 0xRRGGBB pixels become the screen's: the visual and colour map its windows
// are made with and, on a visual of colour cells (PseudoColor, GrayScale, StaticColor,
// StaticGray), the cell that shows each colour.
struct X11Visual {
  Visual* visual = nullptr;
  int depth = 0;
  Colormap colormap = 0;
  // The colour map is the program's own, not the screen's default: the windows show their
  // colours only while it is installed, and it is freed with the connection.
  bool ownColormap = false;
  // Colour cells only: the cell for each colour of 5 bits a channel (red << 10 | green << 5 |
  // blue); empty where the visual's channel masks place the colour.
  std::vector<unsigned long> cells;
  // The step between two neighbouring levels of a channel among the cells, which an ordered
  // dither spreads each colour over, so that an area shows its colour on average.
  int ditherStep = 0;
};

// Picks the visual for the program's windows on `screen` by the first strategy that applies;
// false, with the reason, where it cannot be had (no room for the cells in any colour map, no
// cells at all) or none applies.
bool ChooseVisual(Display* display, int screen, X11Visual& chosen, std::string& problem);
