#pragma once

// Internal to the X11 host: one native top-level window. X's own headers stay out of here: they
// define macros (FocusIn, Expose, ...) that clash with the host seam's names.

#include <memory>
#include <string>

#include "platform/seams/WindowHost.h"
#include "platform/x11/X11Minimize.h"
#include "platform/x11/X11RestoreWatch.h"

class X11WindowOwner;
class X11Surface;
struct _XDisplay;
struct _XGC;

class X11NativeWindow : public NativeWindow, public X11Minimizable {
 public:
  X11NativeWindow(X11WindowOwner& host, const HostWindowParams& params);
  ~X11NativeWindow() override;
  X11NativeWindow(const X11NativeWindow&) = delete;
  X11NativeWindow& operator=(const X11NativeWindow&) = delete;

  void Show() override;
  void Hide() override;
  void SetBounds(int left, int top, int clientWidth, int clientHeight) override;
  HostPoint Position() const override;
  void Present(const std::uint32_t* pixels, int width, int height) override;
  void SetInputEnabled(bool enabled) override;
  void Focus() override;
  void CapturePointer() override { captured_ = true; }
  void ReleasePointer() override;
  void DragMove() override;
  void SetAccessible(AccessibleWindow* tree) override;
  bool AccessibilityActive() const override;
  void AccessibleChanged(const std::vector<AccessibleEvent>& events) override;

  // --- for the host ---
  unsigned long Id() const { return window_; }
  bool Owned() const { return owned_; }
  // Shown as far as the toolkit is concerned (mapped, iconified or waiting for the restore).
  bool Shown() const override { return shown_; }
  bool Viewable() const;
  bool InputEnabled() const { return inputEnabled_; }
  bool Captured() const { return captured_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // The client area's top-left in root coordinates.
  HostPoint ClientOrigin() const;
  // The child of the root that holds this window (the window manager's frame, or itself).
  unsigned long TopLevel() const;
  void Repaint(int x, int y, int width, int height);
  // Minimizing and restoring, and what tells that the user restored the window.
  void Iconify() override;
  void MapIconic() override;
  void MapAgain() override;
  X11RestoreWatch& Watch() { return watch_; }
  // The button that a move follows, as the latest press reported it (X button number).
  void NotePress(unsigned button) { lastButton_ = button; }

 private:
  // The instance and class names, and the title in both of the conventions' forms.
  void SetNames(const std::string& title);
  void SetWmProperties(const HostWindowParams& params);
  void SetSizeHints();
  void SetWmHints(bool iconic);
  void InstallColormap();

  X11WindowOwner& owner_;
  _XDisplay* display_;
  unsigned long window_ = 0;  // an X window id
  _XGC* gc_ = nullptr;
  std::unique_ptr<X11Surface> surface_;
  bool owned_ = false;
  bool shown_ = false;
  bool inputEnabled_ = true;
  bool captured_ = false;
  int left_ = 0;
  int top_ = 0;
  int width_ = 0;
  int height_ = 0;
  unsigned lastButton_ = 1;
  X11RestoreWatch watch_;
};
