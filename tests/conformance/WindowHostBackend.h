#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/seams/WindowHost.h"

// One window host under test, with a user and a screen: where the host has a system under it the
// driver makes real input and reads what the system shows; where it has none (headless), the
// driver stands in for the system.
class WindowHostDriver {
 public:
  virtual ~WindowHostDriver() = default;
  virtual WindowHost& Host() = 0;

  // --- the user's pointer, in screen coordinates ---
  virtual void MovePointer(int x, int y) = 0;
  virtual void Press(HostButton button) = 0;
  virtual void Release(HostButton button) = 0;
  // One step of the wheel each way, across too where the system has it.
  virtual void TurnWheel() = 0;

  // The user, holding the left button on `window`, drags it by dx,dy and lets go, while `move`
  // (the window's DragMove, as the toolkit runs it on that press) runs on this thread. False
  // when the driver cannot do it here (the reason goes to the test's output).
  virtual bool DragWhile(NativeWindow& window, int dx, int dy,
                         const std::function<void()>& move) = 0;

  // --- the user's keyboard ---
  // Presses and releases `key` with the HostModifier keys held around it, for the window that
  // has the keyboard focus.
  virtual void TypeKey(HostKey key, unsigned modifiers) = 0;

  // --- the system around the windows ---
  // The window manager or the taskbar asks the window to close.
  virtual void RequestClose(NativeWindow& window) = 0;
  // The user brings the minimized application back from its taskbar button (`main` is the
  // application's main window, for systems where the button belongs to it).
  virtual void RestoreFromTaskbar(NativeWindow& main) = 0;
  // Whether there is a taskbar to restore from that does not need the window on it first.
  virtual bool RestoresWhatWasNeverShown() const { return true; }
  // Something covers the window and goes away again.
  virtual void CoverAndUncover(NativeWindow& window) = 0;

  // --- what the screen shows ---
  virtual bool OnScreen(NativeWindow& window) = 0;
  // The colour shown at a client point, 0xRRGGBB.
  virtual std::uint32_t ShownColour(NativeWindow& window, int x, int y) = 0;
  // What the screen can show of a colour: a shallow screen keeps only the top bits.
  virtual std::uint32_t Representable(std::uint32_t rgb) { return rgb; }
  virtual bool HasFocus(NativeWindow& window) = 0;

  // Waits until what the driver has done has reached the host (its events are waiting for it).
  virtual void Settle() = 0;
};

// A user's hand during a window move, on a thread of its own: it wiggles the pointer until the
// window follows (the move begins once the program has taken the press), takes it to the
// target, waits until the window is there, and lets go. Its calls must be safe on that thread.
struct MoveHand {
  std::function<void(int x, int y)> pointerTo;  // screen coordinates
  std::function<HostPoint()> windowOrigin;
  std::function<void()> letGo;

  void DragWhile(HostPoint pointer, int dx, int dy, const std::function<void()>& move) const {
    std::thread user([&] {
      using Clock = std::chrono::steady_clock;
      const HostPoint start = windowOrigin();
      const auto at = [&](int x, int y) {
        const HostPoint now = windowOrigin();
        return now.x == x && now.y == y;
      };
      auto deadline = Clock::now() + std::chrono::seconds(10);
      for (int step = 1; at(start.x, start.y) && Clock::now() < deadline; ++step) {
        pointerTo(pointer.x + step % 4, pointer.y + step % 4);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      pointerTo(pointer.x + dx, pointer.y + dy);
      deadline = Clock::now() + std::chrono::seconds(10);
      while (!at(start.x + dx, start.y + dy) && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      letGo();
    });
    move();
    user.join();
  }
};

struct WindowHostBackend {
  std::string name;
  std::function<std::unique_ptr<WindowHostDriver>()> make;
};

inline std::ostream& operator<<(std::ostream& out, const WindowHostBackend& backend) {
  return out << backend.name;
}

inline std::string WindowHostBackendName(const testing::TestParamInfo<WindowHostBackend>& info) {
  return info.param.name;
}

class WindowHostConformance : public testing::TestWithParam<WindowHostBackend> {
 protected:
  void SetUp() override {
    driver = GetParam().make();
    ASSERT_NE(driver, nullptr) << "the host cannot be opened here";
    host = &driver->Host();
  }

  // A window shown at an outer position and client size, and on screen.
  std::unique_ptr<NativeWindow> Shown(int left, int top, int width, int height,
                                      HostWindowParams params = {}) {
    auto window = Made(left, top, width, height, std::move(params));
    window->Show();
    EXPECT_TRUE(Eventually([&] { return driver->OnScreen(*window); })) << "shown";
    return window;
  }

  std::unique_ptr<NativeWindow> Made(int left, int top, int width, int height,
                                     HostWindowParams params = {}) {
    if (params.title.empty())
      params.title = "Duarelle";
    params.left = left;
    params.top = top;
    params.clientWidth = width;
    params.clientHeight = height;
    return host->CreateNativeWindow(params);
  }

  // The parameters of a window that `owner` owns (the About window of the main one).
  static HostWindowParams OwnedBy(NativeWindow& owner, bool modal = false) {
    HostWindowParams params;
    params.title = "About";
    params.owner = &owner;
    params.modal = modal;
    return params;
  }

  // A click of the left button at a screen point.
  void ClickAt(int x, int y) {
    driver->MovePointer(x, y);
    driver->Press(HostButton::Left);
    driver->Release(HostButton::Left);
  }

  // Clicks at a client point of `window`; both halves of the click must reach it.
  void ExpectClickReaches(NativeWindow& window, int x, int y) {
    const HostPoint origin = window.Position();
    ClickAt(origin.x + x, origin.y + y);
    const std::vector<HostEvent> events = Collect(2, kButtons);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, HostEventKind::PointerPress);
    EXPECT_EQ(events[0].window, &window);
    EXPECT_EQ(events[1].kind, HostEventKind::PointerRelease);
    EXPECT_EQ(events[1].window, &window);
  }

  // Whether `condition` holds within a few seconds (systems apply some requests later).
  bool Eventually(const std::function<bool()>& condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!condition()) {
      if (std::chrono::steady_clock::now() >= deadline)
        return false;
      driver->Settle();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }

  // The events of the given kinds, taken until `count` came or a few seconds have passed.
  std::vector<HostEvent> Collect(std::size_t count, std::initializer_list<HostEventKind> kinds) {
    std::vector<HostEvent> events;
    Eventually([&] {
      HostEvent event;
      while (events.size() < count && host->PollEvent(event)) {
        if (Among(event.kind, kinds))
          events.push_back(event);
      }
      return events.size() >= count;
    });
    return events;
  }

  // The presses and releases of `key`, taken until `count` came or a few seconds have passed.
  std::vector<HostEvent> KeyEvents(std::size_t count, HostKey key) {
    std::vector<HostEvent> events;
    Eventually([&] {
      HostEvent event;
      while (events.size() < count && host->PollEvent(event)) {
        if ((event.kind == HostEventKind::KeyPress || event.kind == HostEventKind::KeyRelease) &&
            event.key == key)
          events.push_back(event);
      }
      return events.size() >= count;
    });
    return events;
  }

  // Every event of the given kinds that the host has once what the driver did has reached it.
  std::vector<HostEvent> Drain(std::initializer_list<HostEventKind> kinds) {
    driver->Settle();
    std::vector<HostEvent> events;
    HostEvent event;
    while (host->PollEvent(event)) {
      if (Among(event.kind, kinds))
        events.push_back(event);
    }
    return events;
  }

  static constexpr std::initializer_list<HostEventKind> kButtons = {HostEventKind::PointerPress,
                                                                    HostEventKind::PointerRelease};

  std::unique_ptr<WindowHostDriver> driver;
  WindowHost* host = nullptr;

 private:
  static bool Among(HostEventKind kind, std::initializer_list<HostEventKind> kinds) {
    for (HostEventKind wanted : kinds) {
      if (kind == wanted)
        return true;
    }
    return false;
  }
};
