#include "ui/Layout.h"

#include <string>

#include "assets/Assets.h"

namespace {

std::span<const unsigned char> BytesOf(std::string_view asset) {
  const std::span<const unsigned char> bytes = AssetBytes(asset);
  if (bytes.empty()) {
    throw EInvalidGraphic("Picture " + std::string(asset) + " is not in the program");
  }
  return bytes;
}

}  // namespace

TBitmap AssetBitmap(std::string_view asset) {
  TBitmap bitmap;
  bitmap.LoadFromBytes(BytesOf(asset));
  return bitmap;
}

void LoadAsset(TPicture& picture, std::string_view asset) {
  if (asset.ends_with(".jpg")) {
    TJPEGImage jpeg;
    jpeg.LoadFromBytes(BytesOf(asset));
    picture.Assign(jpeg);
  } else {
    picture.Assign(AssetBitmap(asset));
  }
}

TLabel* AddLabel(TForm& form, const LabelLayout& layout) {
  TLabel* label = form.CreateControl<TLabel>();
  label->Name = layout.name;
  // Sized only once everything that shapes the text is set, so an auto-size box wraps at the
  // layout's width.
  label->SetAutoSize(false);
  label->SetTransparent(true);
  label->Font().SetName(std::string(layout.fontName));
  label->Font().SetSize(layout.points);
  label->Font().SetBold(layout.bold);
  label->Font().SetColor(layout.color);
  label->SetCaption(std::string(layout.caption));
  label->SetWordWrap(layout.wordWrap);
  label->SetAlignment(layout.alignment);
  label->SetBounds(layout.left, layout.top, layout.width, layout.height);
  label->SetAutoSize(layout.autoSize);
  label->SetVisible(layout.visible);
  return label;
}

TImage* AddPicture(TForm& form, const PictureLayout& layout) {
  TImage* image = form.CreateControl<TImage>();
  image->Name = layout.name;
  image->SetBounds(layout.left, layout.top, layout.width, layout.height);
  image->SetStretch(layout.stretch);
  image->SetTransparent(layout.transparent);
  if (!layout.asset.empty()) {
    LoadAsset(image->Picture(), layout.asset);
  }
  image->SetVisible(layout.visible);
  return image;
}
