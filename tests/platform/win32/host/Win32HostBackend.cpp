// The window host suite on the Win32 host (under Wine in this build's tests, on the X display the
// test run gives it). Input is the system's own: the cursor is placed, buttons come by SendInput.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <iostream>
#include <memory>

#include "conformance/WindowHostBackend.h"
#include "platform/win32/Win32NativeWindow.h"
#include "platform/win32/Win32WindowHost.h"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include "platform/win32/UnderWine.h"

namespace {

// Carries out the shared suite's abstract user actions with system calls on windows made by its
// own host_. One driver owns one host, so the windows a test makes through Host() must be
// destroyed before the driver.
class Win32Driver : public WindowHostDriver {
 public:
  WindowHost& Host() override { return host_; }

  void MovePointer(int x, int y) override { SetCursorPos(x, y); }
  void Press(HostButton button) override {
    Send(button == HostButton::Left     ? MOUSEEVENTF_LEFTDOWN
         : button == HostButton::Middle ? MOUSEEVENTF_MIDDLEDOWN
                                        : MOUSEEVENTF_RIGHTDOWN);
  }
  void Release(HostButton button) override {
    Send(button == HostButton::Left     ? MOUSEEVENTF_LEFTUP
         : button == HostButton::Middle ? MOUSEEVENTF_MIDDLEUP
                                        : MOUSEEVENTF_RIGHTUP);
  }
  void TurnWheel() override {
    // Each wheel turns one notch forward and one back, giving four inputs in a fixed order,
    // vertical before horizontal.
    for (const DWORD wheel : {MOUSEEVENTF_WHEEL, MOUSEEVENTF_HWHEEL}) {
      Send(wheel, WHEEL_DELTA);
      // mouseData is unsigned, so -120 travels as 0xFFFFFF88 and the system reads it back as
      // signed.
      Send(wheel, static_cast<DWORD>(-WHEEL_DELTA));
    }
  }
  // Wine's move follows the X server's buttons, which SendInput does not press (the Wine run
  // of tests/wine-e2e drags with the X server's own input).
  bool DragWhile(NativeWindow& window, int dx, int dy, const std::function<void()>& move) override {
    // Returning false tells the caller that no drag took place; `move` has not been called then.
    if (UnderWine()) {
      std::cout << "Under Wine the move needs the X server's own buttons.\n";
      return false;
    }
    HWND handle = Handle(window);
    // The drag starts wherever the cursor is now, so the caller places it over the window first.
    POINT pointer{};
    GetCursorPos(&pointer);
    // MoveHand gets three actions: place the cursor, read the window's outer corner, and let go of
    // the left button. The corner is read afresh on each call, so it follows the window as it
    // moves.
    const MoveHand user{[](int x, int y) { SetCursorPos(x, y); },
                        [handle] {
                          RECT outer{};
                          GetWindowRect(handle, &outer);
                          return HostPoint{outer.left, outer.top};
                        },
                        [] { Send(MOUSEEVENTF_LEFTUP); }};
    user.DragWhile({pointer.x, pointer.y}, dx, dy, move);
    return true;
  }

  // Posted rather than sent, so this returns at once and the request is handled when the host next
  // takes messages.
  void RequestClose(NativeWindow& window) override { PostMessageA(Handle(window), WM_CLOSE, 0, 0); }
  // The command goes to the application window whichever window is passed, because that one stands
  // for the application on the taskbar.
  void RestoreFromTaskbar(NativeWindow&) override {
    SendMessageA(host_.ApplicationWindow(), WM_SYSCOMMAND, SC_RESTORE, 0);
  }
  // Something draws over the window, and the system asks for its pixels again.
  void CoverAndUncover(NativeWindow& window) override {
    HWND handle = Handle(window);
    HDC dc = GetDC(handle);
    RECT all{};
    GetClientRect(handle, &all);
    // Painting straight to the window's DC bypasses the host, so the host's own copy of the pixels
    // stays as it was. Reading back 0 proves the black arrived before the repaint is asked for.
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    ReleaseDC(handle, dc);
    EXPECT_EQ(ShownColour(window, 1, 1), 0u) << "covered";
    InvalidateRect(handle, nullptr, TRUE);
  }

  bool OnScreen(NativeWindow& window) override { return IsWindowVisible(Handle(window)); }
  std::uint32_t ShownColour(NativeWindow& window, int x, int y) override {
    HDC dc = GetDC(Handle(window));
    const COLORREF colour = GetPixel(dc, x, y);
    ReleaseDC(Handle(window), dc);
    // A COLORREF holds red in its lowest byte, while the suite expects red on top: pure red is
    // read as 0x000000FF and returned as 0x00FF0000.
    return static_cast<std::uint32_t>(GetRValue(colour)) << 16 |
           static_cast<std::uint32_t>(GetGValue(colour)) << 8 | GetBValue(colour);
  }
  // GetFocus sees only the calling thread's windows, so this must run on the thread that made
  // them.
  bool HasFocus(NativeWindow& window) override { return GetFocus() == Handle(window); }
  void TypeKey(HostKey key, unsigned modifiers) override {
    // The host's keys are the system's virtual-key codes; Other stands for a letter.
    const WORD code = key == HostKey::Other ? 'A' : static_cast<WORD>(key);
    if ((modifiers & kHostShift) != 0)
      SendKey(VK_SHIFT, true);
    if ((modifiers & kHostAlt) != 0)
      SendKey(VK_MENU, true);
    // The modifiers go down before the key and come up after it, in reverse order, so both are
    // held for the whole stroke and none stays down for the next test.
    SendKey(code, true);
    SendKey(code, false);
    if ((modifiers & kHostAlt) != 0)
      SendKey(VK_MENU, false);
    if ((modifiers & kHostShift) != 0)
      SendKey(VK_SHIFT, false);
  }
  void Settle() override {}

 private:
  // The cast is unchecked, so it holds only for windows made by a Win32 host.
  static HWND Handle(NativeWindow& window) {
    return static_cast<Win32NativeWindow&>(window).Handle();
  }
  static void SendKey(WORD virtualKey, bool down) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    SendInput(1, &input, sizeof(input));
  }
  static void Send(DWORD flags, DWORD data = 0) {
    // With no move flag and zero coordinates, a button acts where the cursor already is.
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    input.mi.mouseData = data;
    SendInput(1, &input, sizeof(input));
  }

  Win32WindowHost host_;
};

}  // namespace

// The factory builds a new driver, and with it a new host, each time it is called.
INSTANTIATE_TEST_SUITE_P(Win32, WindowHostConformance,
                         testing::Values(WindowHostBackend{
                             "Win32", [] { return std::make_unique<Win32Driver>(); }}),
                         WindowHostBackendName);
