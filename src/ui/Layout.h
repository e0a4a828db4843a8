#pragma once

#include <memory>
#include <string_view>

#include "platform/toolkit/Toolkit.h"

// One label of a window's layout.
struct LabelLayout {
  std::string_view name;
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  std::string_view caption;  // Windows-1252
  std::string_view fontName;
  int points = 8;
  bool bold = false;
  TColor color = clWhite;
  bool autoSize = false;
  bool wordWrap = false;
  TAlignment alignment = taLeftJustify;
  bool visible = true;
};

// One picture control of a window's layout; an empty asset leaves it empty.
struct PictureLayout {
  std::string_view name;
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  std::string_view asset;
  bool stretch = false;
  bool transparent = false;
  bool visible = true;
};

// Creates the control on `form` as the layout describes it (labels get a transparent ground).
TLabel* AddLabel(TForm& form, const LabelLayout& layout);
TImage* AddPicture(TForm& form, const PictureLayout& layout);

// Loads a compiled-in picture file by name: a ".jpg" as JPEG, anything else as bitmap or PNG,
// with its versions for denser screens (1.5 and 2 times the size) where the program has them.
// Raises EInvalidGraphic when it is missing or cannot be read.
void LoadAsset(TPicture& picture, std::string_view asset);
std::shared_ptr<const TPictureSource> AssetPicture(std::string_view asset);
// One compiled-in picture file as it is.
TBitmap AssetBitmap(std::string_view asset);
