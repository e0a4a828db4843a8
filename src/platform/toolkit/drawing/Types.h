#pragma once

#include <cstdint>
#include <functional>

// The toolkit's small shared types.

class TObject {
 public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject() = default;
};

// A colour as 0x00RRGGBB.
using TColor = std::uint32_t;

constexpr TColor ColorFromRgb(int red, int green, int blue) {
  return (static_cast<TColor>(red & 0xFF) << 16) | (static_cast<TColor>(green & 0xFF) << 8) |
         static_cast<TColor>(blue & 0xFF);
}

constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clNavy = 0x000080;
constexpr TColor clBlue = 0x0000FF;
constexpr TColor clRed = 0xFF0000;
constexpr TColor clBtnFace = 0xF0F0F0;     // the system's button-face colour
constexpr TColor clWindowText = 0x000000;  // the default text colour

// A box: top-left corner and size.
struct TBounds {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  bool operator==(const TBounds&) const = default;
};

enum TMouseButton { mbLeft, mbRight, mbMiddle };

enum TShiftFlag { ssShift, ssAlt, ssCtrl, ssLeft, ssRight, ssMiddle, ssDouble };

// A set of TShiftFlag.
class TShiftState {
 public:
  TShiftState() = default;
  bool Contains(TShiftFlag flag) const { return (bits_ & Bit(flag)) != 0; }
  TShiftState& Include(TShiftFlag flag) {
    bits_ |= Bit(flag);
    return *this;
  }
  bool Empty() const { return bits_ == 0; }
  bool operator==(const TShiftState&) const = default;

 private:
  static unsigned Bit(TShiftFlag flag) { return 1u << static_cast<unsigned>(flag); }
  unsigned bits_ = 0;
};

enum TAlignment { taLeftJustify, taRightJustify, taCenter };

enum TWindowState { wsNormal, wsMinimized, wsMaximized };

// Where a form appears at its first showing.
enum TPosition { poDesigned, poScreenCenter, poMainFormCenter };

enum TModalResult { mrNone = 0, mrOk = 1, mrCancel = 2 };

using TNotifyEvent = std::function<void(TObject* Sender)>;
using TMouseEvent =
    std::function<void(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y)>;
using TMouseMoveEvent = std::function<void(TObject* Sender, TShiftState Shift, int X, int Y)>;
// Key is a virtual-key code (KeyCode of the host's HostKey); a handler may set it to 0 to say it
// took the key.
using TKeyEvent = std::function<void(TObject* Sender, unsigned short& Key, TShiftState Shift)>;
