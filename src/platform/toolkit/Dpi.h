#pragma once

// Layouts are given in pixels at 96 dots per inch; a screen of another density scales them.
constexpr int kLayoutDpi = 96;

// A layout coordinate on a screen of `dpi`: value * dpi / 96, halves rounded away from zero.
// Every edge of a box is scaled on its own and sizes are taken between scaled edges, so boxes
// that meet in the layout still meet on the screen.
constexpr int ScaleToDpi(int value, int dpi) {
  const long long product = static_cast<long long>(value) * dpi;
  const long long magnitude =
      ((product < 0 ? -product : product) * 2 + kLayoutDpi) / (2 * kLayoutDpi);
  return static_cast<int>(product < 0 ? -magnitude : magnitude);
}

// The screen size of a layout extent that starts at layout coordinate `start`.
constexpr int ScaleExtentToDpi(int start, int extent, int dpi) {
  return ScaleToDpi(start + extent, dpi) - ScaleToDpi(start, dpi);
}
