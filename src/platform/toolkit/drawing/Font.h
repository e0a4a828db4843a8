#pragma once

#include <functional>
#include <string>

#include "platform/toolkit/drawing/Types.h"

// A label's font: family name, size in points, bold, colour.
class TFont {
 public:
  const std::string& Name() const { return name_; }
  void SetName(std::string name);
  // The size in points; the character height (without internal leading) follows it.
  int Size() const { return size_; }
  void SetSize(int points);
  bool Bold() const { return bold_; }
  void SetBold(bool bold);
  TColor Color() const { return color_; }
  void SetColor(TColor color);

  // The character height in pixels on a screen of `dpi`: points * dpi / 72, halves rounded
  // away from zero.
  int PixelHeight(int dpi) const { return PointsToPixels(size_, dpi); }
  static int PointsToPixels(int points, int dpi);

  // Called after every change.
  std::function<void()> OnChange;

 private:
  void Changed();
  std::string name_ = "MS Sans Serif";
  int size_ = 8;
  bool bold_ = false;
  TColor color_ = clWindowText;
};
