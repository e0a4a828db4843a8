// The window host suite on the headless host. It has no system under it, so the driver stands in
// for one: it keeps the pointer, sends each input to the window the system would, and shows
// what was presented.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "conformance/WindowHostBackend.h"
#include "platform/headless/HeadlessWindowHost.h"

namespace {

class HeadlessDriver : public WindowHostDriver {
 public:
  WindowHost& Host() override { return host_; }

  void MovePointer(int x, int y) override {
    pointerX_ = x;
    pointerY_ = y;
  }
  void Press(HostButton button) override {
    if (HeadlessNativeWindow* window = Target())
      host_.Press(window, button, pointerX_ - window->Position().x,
                  pointerY_ - window->Position().y);
  }
  void Release(HostButton button) override {
    if (HeadlessNativeWindow* window = Target())
      host_.Release(window, button, pointerX_ - window->Position().x,
                    pointerY_ - window->Position().y);
  }
  void TurnWheel() override {}  // the headless host has no wheel to report
  // The system's move: the window goes with the pointer, and the release is the move's own.
  bool DragWhile(NativeWindow& window, int dx, int dy, const std::function<void()>& move) override {
    HeadlessNativeWindow& moved = Headless(window);
    moved.OnDragMove = [&](HeadlessNativeWindow& w) {
      const HostPoint at = w.Position();
      w.SetBounds(at.x + dx, at.y + dy, w.ClientWidth(), w.ClientHeight());
      pointerX_ += dx;
      pointerY_ += dy;
    };
    move();
    moved.OnDragMove = nullptr;
    return true;
  }

  void TypeKey(HostKey key, unsigned modifiers) override {
    if (HeadlessNativeWindow* window = host_.Focused())
      host_.Key(window, key, modifiers);
  }

  void RequestClose(NativeWindow& window) override { host_.CloseRequest(&window); }
  void RestoreFromTaskbar(NativeWindow&) override { host_.RestoreFromTaskbar(); }
  void CoverAndUncover(NativeWindow&) override {}  // nothing covers a window without a screen

  bool OnScreen(NativeWindow& window) override {
    return Headless(window).Visible() && !host_.Minimized();
  }
  std::uint32_t ShownColour(NativeWindow& window, int x, int y) override {
    return Headless(window).PresentedPixel(x, y);
  }
  bool HasFocus(NativeWindow& window) override { return host_.Focused() == &window; }
  void Settle() override {}

 private:
  static HeadlessNativeWindow& Headless(NativeWindow& window) {
    return static_cast<HeadlessNativeWindow&>(window);
  }

  // The window that holds the capture, else the topmost one under the pointer (the one made
  // last); none when it takes no input.
  HeadlessNativeWindow* Target() {
    HeadlessNativeWindow* target = nullptr;
    for (HeadlessNativeWindow* window : host_.Windows()) {
      if (window->Captured())
        return window->InputEnabled() ? window : nullptr;
      const HostPoint origin = window->Position();
      if (OnScreen(*window) && pointerX_ >= origin.x && pointerY_ >= origin.y &&
          pointerX_ < origin.x + window->ClientWidth() &&
          pointerY_ < origin.y + window->ClientHeight()) {
        target = window;
      }
    }
    return target && target->InputEnabled() ? target : nullptr;
  }

  HeadlessWindowHost host_;
  int pointerX_ = 0;
  int pointerY_ = 0;
};

}  // namespace

INSTANTIATE_TEST_SUITE_P(Headless, WindowHostConformance,
                         testing::Values(WindowHostBackend{
                             "Headless", [] { return std::make_unique<HeadlessDriver>(); }}),
                         WindowHostBackendName);
