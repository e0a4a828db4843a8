// The message box the toolkit draws itself where the system has none of its own.
#include "platform/toolkit/widgets/MessageBoxForm.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "platform/toolkit/drawing/Canvas.h"
#include "platform/toolkit/drawing/Dpi.h"
#include "platform/toolkit/drawing/TextEngine.h"
#include "platform/toolkit/widgets/Application.h"
#include "platform/toolkit/widgets/Form.h"
#include "platform/toolkit/widgets/Image.h"
#include "platform/toolkit/widgets/Label.h"

namespace {

constexpr int kMargin = 12;
constexpr int kCaptionHeight = 20;
constexpr int kIconSize = 32;
constexpr int kButtonWidth = 75;
constexpr int kButtonHeight = 23;
constexpr TColor kCaptionColor = clNavy;
constexpr TColor kFrameColor = 0x646464;

// Screen pixels of text back in layout units, rounded up so that the text still fits.
int ToLayout(int pixels, int dpi) {
  return (pixels * kLayoutDpi + dpi - 1) / dpi;
}

// The frame, the caption bar and the face, below everything else; the bar drags the box.
class BoxFrame : public TControl {
 public:
  BoxFrame(TForm& owner, std::string caption) : TControl(owner), caption_(std::move(caption)) {
    font_.SetBold(true);
    font_.SetColor(clWhite);
  }

  void Paint(TCanvas& canvas) const override {
    canvas.FillRect(0, 0, Width(), Height(), kFrameColor);
    canvas.FillRect(1, 1, Width() - 2, Height() - 2, clBtnFace);
    const int dpi = Dpi();
    const int captionHeight = ScaleToDpi(kCaptionHeight, dpi);
    canvas.FillRect(1, 1, Width() - 2, captionHeight - 1, kCaptionColor);
    TextEngine& text = Owner().Application().Text();
    const int y = (captionHeight - text.Metrics(font_, dpi).Height()) / 2;
    TCanvas bar = canvas.Sub(1, 1, Width() - 2, captionHeight - 1);
    text.DrawLine(bar, font_, dpi, ScaleToDpi(5, dpi), y, caption_);
  }

  // In layout units.
  int CaptionWidth() const {
    return ToLayout(Owner().Application().Text().TextWidth(font_, Dpi(), caption_), Dpi());
  }

 private:
  std::string caption_;
  TFont font_;
};

// A push button with a centred caption. It has the keyboard focus, shown as Windows shows it:
// a dotted rectangle inside the button.
class BoxButton : public TControl {
 public:
  BoxButton(TForm& owner, std::string caption) : TControl(owner), caption_(std::move(caption)) {}

  std::optional<std::string> AccessibleText() const override { return caption_; }

  void SetPushed(bool pushed) {
    if (pushed_ != pushed) {
      pushed_ = pushed;
      Invalidate();
    }
  }

  void Paint(TCanvas& canvas) const override {
    int shift = 0;
    if (pushed_) {
      canvas.FillRect(0, 0, Width(), Height(), clBlack);
      canvas.FillRect(1, 1, Width() - 2, Height() - 2, 0xA0A0A0);
      canvas.FillRect(2, 2, Width() - 4, Height() - 4, clBtnFace);
      shift = 1;
    } else {
      canvas.FillRect(0, 0, Width(), Height(), clBlack);
      canvas.FillRect(0, 0, Width() - 1, Height() - 1, clWhite);
      canvas.FillRect(1, 1, Width() - 2, Height() - 2, 0xA0A0A0);
      canvas.FillRect(1, 1, Width() - 3, Height() - 3, clBtnFace);
    }
    TextEngine& text = Owner().Application().Text();
    const int dpi = Dpi();
    const int x = (Width() - text.TextWidth(font_, dpi, caption_)) / 2;
    const int y = (Height() - text.Metrics(font_, dpi).Height()) / 2;
    text.DrawLine(canvas, font_, dpi, x + shift, y + shift, caption_);
    // Always focused: the box's only control.
    const int inset = ScaleToDpi(kFocusInset, dpi);
    canvas.DrawFocusRect(inset, inset, Width() - 2 * inset, Height() - 2 * inset, clBlack);
  }

  static constexpr int kFocusInset = 4;

 private:
  std::string caption_;
  TFont font_;
  bool pushed_ = false;
};

// A round icon: a coloured disc with a white mark, antialiased by supersampling.
TBitmap IconPicture(HostMessageIcon icon) {
  TColor disc = 0xD03030;
  if (icon == HostMessageIcon::Information) {
    disc = 0x2060D0;
  } else if (icon == HostMessageIcon::Warning) {
    disc = 0xE0A000;
  }
  constexpr int kSamples = 4;
  TBitmap picture(kIconSize, kIconSize);
  const double centre = kIconSize / 2.0;
  const double radius = kIconSize / 2.0 - 1;
  for (int y = 0; y < kIconSize; ++y) {
    for (int x = 0; x < kIconSize; ++x) {
      int inDisc = 0;
      int inMark = 0;
      for (int sy = 0; sy < kSamples; ++sy) {
        for (int sx = 0; sx < kSamples; ++sx) {
          const double px = x + (sx + 0.5) / kSamples - centre;
          const double py = y + (sy + 0.5) / kSamples - centre;
          if (px * px + py * py > radius * radius) {
            continue;
          }
          ++inDisc;
          bool mark = false;
          if (icon == HostMessageIcon::Stop) {
            // A cross: near either diagonal, inside a smaller square.
            mark = std::abs(px) < 8 && std::abs(py) < 8 &&
                   (std::abs(px - py) < 2.6 || std::abs(px + py) < 2.6);
          } else {
            // "i" or "!": a dot and a bar.
            const bool info = icon == HostMessageIcon::Information;
            const double dotY = info ? -8 : 8;
            mark = (std::abs(px) < 2.2 && (info ? (py > -4 && py < 10) : (py > -10 && py < 4))) ||
                   (px * px + (py - dotY) * (py - dotY) < 6.5);
          }
          inMark += mark ? 1 : 0;
        }
      }
      const unsigned alpha = static_cast<unsigned>(inDisc * 255 / (kSamples * kSamples));
      const unsigned markShare = inDisc == 0 ? 0 : static_cast<unsigned>(inMark * 255 / inDisc);
      std::uint32_t rgb = 0;
      for (int shift = 0; shift <= 16; shift += 8) {
        const unsigned base = (disc >> shift) & 0xFF;
        rgb |= ((base * (255 - markShare) + 255 * markShare) / 255) << shift;
      }
      picture.SetPixel(x, y, (alpha << 24) | rgb);
    }
  }
  return picture;
}

class MessageBoxForm : public TForm {
 public:
  MessageBoxForm(TApplication& application, const std::string& text, const std::string& caption,
                 HostMessageIcon icon)
      : TForm(application) {
    Caption = caption;
    WindowRole = AccessibleRole::Dialog;
    SetPosition(poScreenCenter);
    BoxFrame* frame = CreateControl<BoxFrame>(caption);
    frame->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int Y) {
      if (Y < ScaleToDpi(kCaptionHeight, Dpi())) {
        SystemCommand(kScDragMove);
      }
    };
    int textLeft = kMargin;
    const int bodyTop = kCaptionHeight + kMargin;
    int bodyHeight = 0;
    if (icon != HostMessageIcon::None) {
      TImage* image = CreateControl<TImage>();
      image->SetBounds(kMargin, bodyTop, kIconSize, kIconSize);
      image->Picture().Assign(IconPicture(icon));
      textLeft += kIconSize + kMargin;
      bodyHeight = kIconSize;
    }
    TLabel* label = CreateControl<TLabel>();
    label->SetTransparent(true);
    label->SetCaption(text);
    // The layout is in layout units; the text's size comes in screen pixels.
    const int textWidth = ToLayout(label->Width(), Dpi());
    const int textHeight = ToLayout(label->Height(), Dpi());
    bodyHeight = std::max(bodyHeight, textHeight);
    label->SetBounds(textLeft, bodyTop + (bodyHeight - textHeight) / 2, textWidth, textHeight);
    const int width = std::max({textLeft + textWidth + kMargin, kButtonWidth + 2 * kMargin,
                                frame->CaptionWidth() + 40, 160});
    const int buttonTop = bodyTop + bodyHeight + kMargin;
    BoxButton* ok = CreateControl<BoxButton>("OK");
    ok->SetBounds((width - kButtonWidth) / 2, buttonTop, kButtonWidth, kButtonHeight);
    ok->OnClick = [this](TObject*) { Close(); };
    // The keyboard as in the system's boxes: Enter and Escape close at once; Space pushes the
    // focused OK button and its release clicks it.
    TFocusStop stop;
    stop.Control = ok;
    stop.OnClick = ok->OnClick;
    stop.OnPushLook = [ok](bool pushed) { ok->SetPushed(pushed); };
    stop.DrawFocusRect = false;
    SetFocusStops({stop}, 0);
    OnCancel = [this](TObject*) { Close(); };
    const int height = buttonTop + kButtonHeight + kMargin;
    frame->SetBounds(0, 0, width, height);
    SetClientSize(width, height);
  }
};

}  // namespace

void DrawnMessageBox(TApplication& application, const std::string& text, const std::string& caption,
                     HostMessageIcon icon) {
  MessageBoxForm box(application, text, caption, icon);
  box.ShowModal();
}
