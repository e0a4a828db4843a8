/*
 * Keeps a font's properties and reports changes. A setter given the present value returns early,
 * so OnChange runs only for a real change, after the new value is stored.
 */
#include "platform/toolkit/drawing/Font.h"

#include <cstdlib>
#include <utility>

void TFont::SetName(std::string name) {
  if (name == name_) {
    return;
  }
  name_ = std::move(name);
  Changed();
}

void TFont::SetSize(int points) {
  if (points == size_) {
    return;
  }
  size_ = points;
  Changed();
}

void TFont::SetBold(bool bold) {
  if (bold == bold_) {
    return;
  }
  bold_ = bold;
  Changed();
}

void TFont::SetColor(TColor color) {
  if (color == color_) {
    return;
  }
  color_ = color;
  Changed();
}

int TFont::PointsToPixels(int points, int dpi) {
  // points * dpi / 72 with halves rounded away from zero, in whole numbers only.
  const long long product = static_cast<long long>(points) * dpi;
  // Doubling lets 72 act as one half: 8 points at 96 dpi give (1536 + 72) / 144 = 11.
  const long long magnitude = (std::llabs(product) * 2 + 72) / 144;
  return static_cast<int>(product < 0 ? -magnitude : magnitude);
}

void TFont::Changed() {
  if (OnChange) {
    OnChange();
  }
}
