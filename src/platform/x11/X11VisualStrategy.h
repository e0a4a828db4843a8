#pragma once

// Internal to the X11 host: the order in which the ways of showing the program's pixels on a
// screen are tried (X11VisualChoice.cpp takes them). Free of X's headers, whose macros take
// common names.

// The ways of showing the program's pixels, in the order they are tried.
enum class X11VisualStrategy {
  DefaultTrueColor,  // the default visual, where it is TrueColor
  DeepTrueColor,     // the deepest TrueColor visual of 15 to 30 bits, with a colour map of its own
  DirectColorRamps,  // a DirectColor default with a colour map of identity ramps
  AllocatedCells,    // a PseudoColor or GrayScale default: a colour cube or grey ramp of cells
  FixedCells,        // a StaticColor or StaticGray default: the nearest of its cells
  Unsupported,       // nothing the program can draw on
};

// What the choice depends on: the default visual's class (X's StaticGray .. DirectColor), and
// whether the screen has a TrueColor visual of 15 to 30 bits.
struct X11VisualFacts {
  int defaultClass = 0;
  bool deepTrueColor = false;
};

// The first strategy that applies to a screen with these facts.
X11VisualStrategy StrategyFor(const X11VisualFacts& facts);
