#pragma once

#include <string>

#include "platform/toolkit/drawing/Font.h"
#include "platform/toolkit/widgets/Control.h"

// A text label. The caption is Windows-1252. With AutoSize the box follows the text (its left
// and top stay); with WordWrap the text breaks at blanks to fit the box's width. A transparent
// label draws only its text. It takes pointer events over its whole box. Its font's pixel height
// follows the form's dpi; an auto-size box keeps its scaled left and top and takes the text's
// size in screen pixels.
class TLabel : public TControl {
 public:
  explicit TLabel(TForm& owner);

  const std::string& Caption() const { return caption_; }
  void SetCaption(std::string caption);
  TFont& Font() { return font_; }
  const TFont& Font() const { return font_; }
  bool AutoSize() const { return autoSize_; }
  void SetAutoSize(bool autoSize);
  bool WordWrap() const { return wordWrap_; }
  void SetWordWrap(bool wordWrap);
  void SetAlignment(TAlignment alignment);
  bool Transparent() const { return transparent_; }
  void SetTransparent(bool transparent);
  // The background colour of an opaque label.
  TColor Color() const { return color_; }
  void SetColor(TColor color);

  void SetBounds(int left, int top, int width, int height) override;
  std::optional<std::string> AccessibleText() const override {
    std::optional<std::string> stated = TControl::AccessibleText();
    return stated ? stated : caption_;
  }
  void Paint(TCanvas& canvas) const override;

 private:
  void Changed();
  void AdjustBounds();
  std::string caption_;
  TFont font_;
  bool autoSize_ = true;
  bool wordWrap_ = false;
  TAlignment alignment_ = taLeftJustify;
  bool transparent_ = false;
  TColor color_ = clBtnFace;
  bool adjusting_ = false;
};
