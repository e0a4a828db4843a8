#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/seams/WindowHost.h"

struct HDC__;
struct HWND__;
struct tagRECT;
class Win32Accessibility;
class Win32NativeWindow;

// What a window tells the host it belongs to (the host implements it), so that the window needs
// nothing else of the host.
class Win32WindowOwner {
 public:
  virtual void Queue(const HostEvent& event) = 0;
  // The window goes on screen: the application's taskbar button comes with it.
  virtual void Showing() = 0;
  // The system minimized the window: the whole application goes to its taskbar button.
  virtual void MinimizedBySystem() = 0;
  virtual void Forget(Win32NativeWindow& window) = 0;

 protected:
  ~Win32WindowOwner() = default;
};

// One frameless popup of the Win32 host, owned by the application window (or by the window the
// toolkit names). It keeps the last presented pixels and repaints them itself.
class Win32NativeWindow : public NativeWindow {
 public:
  Win32NativeWindow(Win32WindowOwner& host, const HostWindowParams& params, HWND__* owner);
  ~Win32NativeWindow() override;
  Win32NativeWindow(const Win32NativeWindow&) = delete;
  Win32NativeWindow& operator=(const Win32NativeWindow&) = delete;

  void Show() override;
  void Hide() override;
  void SetBounds(int left, int top, int clientWidth, int clientHeight) override;
  HostPoint Position() const override;
  void Present(const std::uint32_t* pixels, int width, int height) override;
  void SetInputEnabled(bool enabled) override;
  void Focus() override;
  void CapturePointer() override;
  void ReleasePointer() override;
  void DragMove() override;
  void SetAccessible(AccessibleWindow* tree) override;
  bool AccessibilityActive() const override { return accessibility_ != nullptr; }
  void AccessibleChanged(const std::vector<AccessibleEvent>& events) override;

  HWND__* Handle() const { return handle_; }
  bool IsMainWindow() const { return isMain_; }
  // Whether the toolkit wants it on screen (it may be hidden for a minimized application).
  bool Wanted() const { return wanted_; }
  // Puts the window on screen or takes it off without changing what the toolkit wants.
  void Map(bool visible);

 private:
  friend struct Win32PopupProc;
  bool HandleMessage(unsigned message, std::uintptr_t wParam, std::intptr_t lParam,
                     std::intptr_t& result);
  void Paint(HDC__* dc);
  // Makes what was drawn into the window reach the screen now, while no messages are handled.
  void PushToScreen();
  void QueuePointer(HostEventKind kind, HostButton button, std::intptr_t lParam);
  // Tells the toolkit when the system scales the window for another density than its own.
  void CheckDpi();
  void TakeDpi(int dpi, const tagRECT& suggested);

  Win32WindowOwner& host_;
  HWND__* handle_ = nullptr;
  bool isMain_ = false;
  bool wanted_ = false;
  bool dragging_ = false;
  int dpi_ = 96;          // the density the toolkit laid the window out for
  bool stretch_ = false;  // the window has the size of a new density, the pixels not yet
  unsigned long long firstMappedAt_ = 0;  // tick count when the window was first put on screen
  std::vector<std::uint32_t> pixels_;
  std::unique_ptr<Win32Accessibility> accessibility_;
  int pixelsWidth_ = 0;
  int pixelsHeight_ = 0;
};
