#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/seams/Accessibility.h"
#include "platform/toolkit/drawing/Bitmap.h"
#include "platform/toolkit/drawing/Font.h"
#include "platform/toolkit/drawing/Types.h"
#include "platform/toolkit/widgets/Control.h"
#include "platform/toolkit/widgets/FocusStops.h"
#include "platform/toolkit/widgets/PointerModel.h"

class AccessibleTree;
class TApplication;
class TCanvas;
class NativeWindow;
struct HostEvent;
struct HostScreen;

// A borderless top-level window of the application with its controls. Its native window is made
// at the first showing.
class TForm : public TObject {
 public:
  explicit TForm(TApplication& application);
  ~TForm() override;

  TApplication& Application() const { return application_; }
  std::string Name;
  std::string Caption;
  // What the window is to a screen reader.
  AccessibleRole WindowRole = AccessibleRole::Window;

  // Creates a control owned by the form; creation order is drawing order, bottom to top.
  template <class T, class... Args>
  T* CreateControl(Args&&... args) {
    auto control = std::make_unique<T>(*this, std::forward<Args>(args)...);
    T* raw = control.get();
    AddControl(std::move(control));
    return raw;
  }
  const std::vector<std::unique_ptr<TControl>>& Controls() const { return controls_; }
  // The topmost visible control at a client point, or null.
  TControl* ControlAt(int x, int y) const;

  // The client area in screen pixels.
  int ClientWidth() const { return clientWidth_; }
  int ClientHeight() const { return clientHeight_; }
  // Sets the client area in layout units (pixels at 96 dpi), scaled to the form's dpi.
  void SetClientSize(int width, int height);

  // The dots per inch the form is laid out for: the screen's when the form is created.
  int Dpi() const { return dpi_; }
  // Lays the form and every control out again at `dpi` (their layout values times dpi / 96,
  // fonts at their point sizes), resizes the native window and repaints it.
  void SetDpi(int dpi);
  // Screen position of the window (where the user left it, once shown).
  int Left() const;
  int Top() const;
  void SetBounds(int left, int top);
  TPosition Position() const { return position_; }
  void SetPosition(TPosition position) { position_ = position; }
  TColor Color() const { return color_; }
  void SetColor(TColor color);
  // The form's default font (each label keeps its own).
  TFont& Font() { return font_; }

  bool Visible() const { return visible_; }
  // Shows the window; the first showing places it per Position and activates it.
  void Show();
  void Hide();
  // The main form posts the quit request and returns; a form shown modally ends its modal
  // showing with mrCancel; any other form hides.
  void Close();
  // Shows the form with every other form disabled and runs a nested loop until it is closed;
  // then hides it, re-enables the others and gives the focus back to the form that had it.
  // Returns mrCancel after Close, or mrNone when the host has no more events to give.
  TModalResult ShowModal();
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  TWindowState WindowState() const { return windowState_; }
  void SetWindowState(TWindowState state);

  // Raised when the form becomes the application's focused form while another form, or none,
  // had the focus.
  TNotifyEvent OnActivate;
  // Keys pressed and released while the form has the keyboard focus and takes input. They run
  // before the form's own keys; a handler that sets the key to 0 keeps it from them.
  TKeyEvent OnKeyDown;
  TKeyEvent OnKeyUp;

  // The keyboard as in a dialog: Tab and Shift+Tab, and the arrow keys (Right and Down forward),
  // move the focus among the stops that are visible, in this order, round at the ends; Enter,
  // or Space pressed and released, clicks the focused one; Escape runs OnCancel. Focus is shown
  // (the rectangle and the stops' focus look) from the first of these keys pressed in the form
  // on, or at once where the form was shown by a key; Alt with any of these keys does nothing.
  // `initial` is the index of the stop that has the focus at each showing, -1 for none (then the
  // first Tab or arrow goes to the first or last).
  void SetFocusStops(std::vector<TFocusStop> stops, int initial = -1);
  TNotifyEvent OnCancel;
  const std::vector<TFocusStop>& FocusStops() const { return focus_.Stops(); }
  // The focused control, or null (none, or the focused one is hidden).
  TControl* FocusedControl() const { return focus_.FocusedControl(); }
  bool FocusShown() const { return focus_.Shown(); }

  // Ends the pointer capture of a left press, the toolkit's and the system's.
  void ReleaseCapture();
  // The system commands of a window menu: kScDragMove (0xF012) runs the system's window move and
  // returns when it has ended; kScMinimize minimizes the application; kScClose closes the form.
  void SystemCommand(unsigned command);
  static constexpr unsigned kScMove = 0xF010;
  static constexpr unsigned kScDragMove = 0xF012;
  static constexpr unsigned kScMinimize = 0xF020;
  static constexpr unsigned kScClose = 0xF060;

  // Draws the client area into `bitmap` (resized to the client size).
  void PaintTo(TBitmap& bitmap) const;
  // Draws and presents the window now.
  void Repaint();
  // Asks for a repaint before the next wait for events.
  void Invalidate() { dirty_ = true; }
  bool NeedsPaint() const { return dirty_ && visible_; }

  // The native window; null before the first showing.
  NativeWindow* Handle() const { return native_.get(); }
  // The window's accessible tree, which its native window shows the system.
  AccessibleTree& Accessible() const { return *accessible_; }

  // --- what the application asks of its forms ---
  // Makes the native window, hidden, where there is none yet.
  void EnsureNative();
  // Gives the native window the form's client size at its current place.
  void FitNativeWindow();
  // The host's pointer and key events for this form's window.
  void HandlePointer(const HostEvent& event);
  void HandleKey(const HostEvent& event);

 private:
  bool HostKnowsPosition() const;
  void AddControl(std::unique_ptr<TControl> control);
  // The client size the layout gives at the form's dpi (a maximized form fills the screen).
  void ScaleClientSize();
  void FirstPlacement();
  HostScreen PrimaryScreen() const;
  HostScreen PlacementScreen() const;
  void DialogKeyDown(unsigned short key, TShiftState shift);
  bool IsMain() const;

  TApplication& application_;
  std::vector<std::unique_ptr<TControl>> controls_;
  std::unique_ptr<NativeWindow> native_;
  std::unique_ptr<AccessibleTree> accessible_;
  int dpi_ = 96;
  int layoutWidth_ = 0;  // the client size in layout units
  int layoutHeight_ = 0;
  int clientWidth_ = 0;
  int clientHeight_ = 0;
  int left_ = 0;
  int top_ = 0;
  TPosition position_ = poDesigned;
  TColor color_ = clBtnFace;
  TFont font_;
  bool visible_ = false;
  bool shownOnce_ = false;
  bool enabled_ = true;
  bool modal_ = false;
  bool dirty_ = true;
  TModalResult modalResult_ = mrNone;
  TWindowState windowState_ = wsNormal;

  TPointerModel pointer_{*this};
  TFocusStops focus_{[this] { Invalidate(); }};

  TBitmap frame_;  // the last painted client area
  int restoredLeft_ = 0;
  int restoredTop_ = 0;
};
