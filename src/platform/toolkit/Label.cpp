/*
 * Shows a caption and, with autosize on, fits the control's box to the text. Setters that can
 * alter the text's extent go through Changed, which measures and then repaints, while those that
 * alter only the look just repaint. AdjustBounds and Paint split the caption with the same call to
 * Lines, so the measured box and the drawn lines follow the same breaks.
 */
#include "platform/toolkit/Label.h"

#include <algorithm>
#include <utility>

#include "platform/toolkit/Application.h"
#include "platform/toolkit/Canvas.h"
#include "platform/toolkit/Form.h"
#include "platform/toolkit/TextEngine.h"

TLabel::TLabel(TForm& owner) : TControl(owner) {
  font_.OnChange = [this] { Changed(); };
  AdjustBounds();
}

void TLabel::SetCaption(std::string caption) {
  if (caption == caption_) {
    return;
  }
  caption_ = std::move(caption);
  Changed();
}

void TLabel::SetAutoSize(bool autoSize) {
  if (autoSize == autoSize_) {
    return;
  }
  autoSize_ = autoSize;
  Changed();
}

void TLabel::SetWordWrap(bool wordWrap) {
  if (wordWrap == wordWrap_) {
    return;
  }
  wordWrap_ = wordWrap;
  Changed();
}

// Alignment moves lines inside the box but leaves their extent alone, so nothing is measured.
void TLabel::SetAlignment(TAlignment alignment) {
  if (alignment == alignment_) {
    return;
  }
  alignment_ = alignment;
  Invalidate();
}

void TLabel::SetTransparent(bool transparent) {
  if (transparent == transparent_) {
    return;
  }
  transparent_ = transparent;
  Invalidate();
}

void TLabel::SetColor(TColor color) {
  if (color == color_) {
    return;
  }
  color_ = color;
  Invalidate();
}

void TLabel::SetBounds(int left, int top, int width, int height) {
  TControl::SetBounds(left, top, width, height);
  // With autosize on, the text decides the size again after each outside change of bounds.
  if (autoSize_ && !adjusting_) {
    AdjustBounds();
  }
}

void TLabel::Changed() {
  AdjustBounds();
  Invalidate();
}

void TLabel::AdjustBounds() {
  if (!autoSize_ || adjusting_) {
    return;
  }
  TextEngine& text = Owner().Application().Text();
  // The fonts keep their point sizes; their pixel heights follow the form's dpi.
  const int dpi = Dpi();
  // An empty caption still takes one line's height.
  const std::string measured = caption_.empty() ? std::string(" ") : caption_;
  // The current width is the wrapping limit; the new width is that of the longest line that
  // results.
  const std::vector<std::string> lines = text.Lines(font_, dpi, measured, Width(), wordWrap_);
  int width = 0;
  for (const std::string& line : lines) {
    width = std::max(width, text.TextWidth(font_, dpi, line));
  }
  const int height = static_cast<int>(lines.size()) * text.Metrics(font_, dpi).Height();
  // The flag keeps a SetBounds call reached from here from measuring again, which would recurse.
  adjusting_ = true;
  SetScreenBounds(Left(), Top(), width, height);
  adjusting_ = false;
}

void TLabel::Paint(TCanvas& canvas) const {
  if (!transparent_) {
    canvas.FillRect(0, 0, Width(), Height(), color_);
  }
  TextEngine& text = Owner().Application().Text();
  const int dpi = Dpi();
  const int lineHeight = text.Metrics(font_, dpi).Height();
  const std::vector<std::string> lines = text.Lines(font_, dpi, caption_, Width(), wordWrap_);
  int y = 0;
  for (const std::string& line : lines) {
    int x = 0;
    if (alignment_ != taLeftJustify) {
      // In a label 100 wide, a line of 61 leaves 39: centred it starts at 19, right-aligned at 39.
      // A line wider than the label gives a negative start.
      const int free = Width() - text.TextWidth(font_, dpi, line);
      x = alignment_ == taCenter ? free / 2 : free;
    }
    text.DrawLine(canvas, font_, dpi, x, y, line);
    y += lineHeight;
  }
}
