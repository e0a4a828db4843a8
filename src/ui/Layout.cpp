/*
 * Builds label and picture controls on a form from layout records and supplies the compiled-in
 * pictures they show. AddPicture reaches the picture data through LoadAsset and AssetPicture,
 * which joins a picture's files into one set and remembers it weakly for later callers.
 * AssetBitmap goes round that memory and decodes just the named file. A missing base file raises
 * EInvalidGraphic on either road, so callers get no null picture.
 */
#include "ui/Layout.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "assets/Assets.h"
#include "platform/toolkit/PictureSet.h"

namespace {

std::span<const unsigned char> BytesOf(std::string_view asset) {
  const std::span<const unsigned char> bytes = AssetBytes(asset);
  if (bytes.empty()) {
    throw EInvalidGraphic("Picture " + std::string(asset) + " is not in the program");
  }
  return bytes;
}

// The pictures drawn for denser screens beside "name.ext": "name@1.5x.ext" and "name@2x.ext".
constexpr std::string_view kScaleSuffixes[] = {"@1.5x", "@2x"};

}  // namespace

std::shared_ptr<const TPictureSource> AssetPicture(std::string_view asset) {
  // One set per picture, shared by every control that shows it.
  static std::map<std::string, std::weak_ptr<const TPictureSource>, std::less<>> loaded;
  const auto found = loaded.find(asset);
  if (found != loaded.end()) {
    // The map does not keep pictures alive: once the last holder lets go, lock() gives null and
    // the set is built again below.
    if (std::shared_ptr<const TPictureSource> held = found->second.lock()) {
      return held;
    }
  }
  std::vector<std::span<const unsigned char>> files{BytesOf(asset)};
  const std::size_t dot = asset.rfind('.');
  const std::string_view stem = asset.substr(0, dot);
  // Without a dot the stem is the whole name, and the extension must be chosen apart because
  // substr(npos) would throw.
  const std::string_view extension = dot == std::string_view::npos ? "" : asset.substr(dot);
  for (const std::string_view suffix : kScaleSuffixes) {
    const std::span<const unsigned char> bytes =
        AssetBytes(std::string(stem) + std::string(suffix) + std::string(extension));
    // A denser version is optional, so its absence is passed over where a missing base file
    // throws.
    if (!bytes.empty()) {
      files.push_back(bytes);
    }
  }
  auto picture = std::make_shared<const TPictureSet>(files);
  // Equality means that name and content disagree: a ".jpg" that read as a bitmap (true == true),
  // or another name that did not (false == false).
  if (picture->IsBitmap() == asset.ends_with(".jpg")) {
    throw EInvalidGraphic(asset.ends_with(".jpg") ? "JPEG image is not valid"
                                                  : "Bitmap image is not valid");
  }
  // Stored after the check, so a rejected picture is not remembered; an expired entry is
  // overwritten here.
  loaded[std::string(asset)] = picture;
  return picture;
}

TBitmap AssetBitmap(std::string_view asset) {
  TBitmap bitmap;
  bitmap.LoadFromBytes(BytesOf(asset));
  return bitmap;
}

void LoadAsset(TPicture& picture, std::string_view asset) {
  picture.Assign(AssetPicture(asset));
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
