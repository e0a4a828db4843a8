// Any caption in any of the program's fonts, at any size, in a label of any box: laid out and
// drawn without a fault. Broken lines hold no line break, and a line wider than the box when
// wrapping is one word.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fonts/FontconfigFonts.h"
#include "platform/headless/HeadlessWindowHost.h"
#include "platform/toolkit/drawing/TextEngine.h"
#include "platform/toolkit/widgets/Toolkit.h"

namespace {

struct Scene {
  FontconfigFonts fonts;
  HeadlessWindowHost host;
  TApplication app{host, fonts};
  TForm* form = nullptr;
  TLabel* label = nullptr;

  Scene() {
    form = app.CreateForm<TForm>();
    form->SetClientSize(400, 200);
    label = form->CreateControl<TLabel>();
  }
};

int Word(const std::uint8_t* bytes) {
  return bytes[0] | (bytes[1] << 8);
}

bool HasInnerBlank(std::string_view line) {
  const std::size_t first = line.find_first_not_of(' ');
  const std::size_t last = line.find_last_not_of(' ');
  return first != std::string_view::npos &&
         line.substr(first, last - first + 1).find(' ') != std::string_view::npos;
}

}  // namespace

// Bytes: flags, font size, box width and height (two bytes each), then the caption.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  constexpr std::size_t kHeader = 6;
  if (size < kHeader)
    return 0;
  static Scene scene;
  static const char* const kFamilies[] = {"Arial", "Arial Black", "MS Sans Serif", "Nothing Such"};
  TLabel& label = *scene.label;
  const std::uint8_t flags = data[0];
  const int points = static_cast<std::int8_t>(data[1]);
  const int width = Word(data + 2) % 1100 - 50;
  const int height = Word(data + 4) % 800 - 50;
  const std::string caption(reinterpret_cast<const char*>(data) + kHeader, size - kHeader);

  label.SetAutoSize(false);
  label.SetBounds(10, 10, width, height);
  label.Font().SetName(kFamilies[(flags >> 6) & 3]);
  label.Font().SetSize(points);
  label.Font().SetBold((flags & 0x20) != 0);
  label.SetWordWrap((flags & 2) != 0);
  label.SetTransparent((flags & 4) != 0);
  label.SetAlignment(static_cast<TAlignment>(((flags >> 3) & 3) % 3));
  label.SetCaption(caption);
  label.SetAutoSize((flags & 1) != 0);

  TBitmap frame;
  scene.form->PaintTo(frame);

  TextEngine& text = scene.app.Text();
  const int dpi = scene.app.ScreenDpi();
  for (const std::string& line :
       text.Lines(label.Font(), dpi, caption, label.Width(), label.WordWrap())) {
    if (line.find_first_of("\r\n") != std::string::npos)
      std::abort();
    if (label.WordWrap() && text.TextWidth(label.Font(), dpi, line) > label.Width() &&
        HasInnerBlank(line))
      std::abort();
  }
  return 0;
}
