// What the toolkit relies on from a window host, the same on every host: the headless one, X11
// and Win32. Pointer input is the user's (real input where the host has a system under it).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "conformance/WindowHostBackend.h"

namespace {

using Kind = HostEventKind;

// The screen point of a client point.
HostPoint At(const NativeWindow& window, int x, int y) {
  const HostPoint origin = window.Position();
  return {origin.x + x, origin.y + y};
}

TEST_P(WindowHostConformance, AWindowIsMadeHiddenAndGoesWhereItIsPut) {
  auto window = Made(40, 30, 120, 90);
  driver->Settle();
  EXPECT_FALSE(driver->OnScreen(*window)) << "made hidden";
  EXPECT_EQ(window->Position().x, 40);
  EXPECT_EQ(window->Position().y, 30);

  window->Show();
  EXPECT_TRUE(Eventually([&] { return driver->OnScreen(*window); }));
  EXPECT_TRUE(Eventually([&] { return window->Position().x == 40 && window->Position().y == 30; }));

  window->SetBounds(100, 120, 200, 150);
  EXPECT_TRUE(
      Eventually([&] { return window->Position().x == 100 && window->Position().y == 120; }));

  window->Hide();
  EXPECT_TRUE(Eventually([&] { return !driver->OnScreen(*window); }));
  EXPECT_EQ(window->Position().x, 100) << "hidden, it keeps its place";
  EXPECT_EQ(window->Position().y, 120);
}

TEST_P(WindowHostConformance, PresentedPixelsAreShownAndComeBackAfterTheWindowWasCovered) {
  // One colour per stripe, the bottom row's last pixel apart (rows run top to bottom); the
  // alpha byte means nothing.
  const std::uint32_t colours[] = {0xFF0000, 0x00FF00, 0x0000FF, 0x123456, 0xFFFFFF, 0x80C0E0};
  constexpr int kStripe = 10;
  constexpr int kWidth = kStripe * 6;
  constexpr int kHeight = 20;
  constexpr std::uint32_t kCorner = 0x00FF00;
  std::vector<std::uint32_t> pixels(kWidth * kHeight);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x)
      pixels[y * kWidth + x] = (x % 2 ? 0xAB000000u : 0u) | colours[x / kStripe];
  }
  pixels.back() = 0x80000000u | kCorner;
  auto window = Shown(20, 20, kWidth, kHeight);
  window->Present(pixels.data(), kWidth, kHeight);

  const auto expectPicture = [&](const char* when) {
    SCOPED_TRACE(when);
    for (int i = 0; i < 6; ++i) {
      EXPECT_TRUE(Eventually([&] {
        return driver->ShownColour(*window, i * kStripe + 5, 10) ==
               driver->Representable(colours[i]);
      })) << "stripe "
          << i;
    }
    EXPECT_EQ(driver->ShownColour(*window, kWidth - 1, kHeight - 1),
              driver->Representable(kCorner));
  };
  expectPicture("after Present");

  driver->CoverAndUncover(*window);
  // The host repaints from the pixels it kept, on its own, while it takes its events.
  EXPECT_TRUE(Drain({Kind::Expose}).empty()) << "the program is not asked to draw again";
  expectPicture("after being covered");
}

TEST_P(WindowHostConformance, ButtonsComeWithTheirWindowPlaceAndTimeAndTheWheelIsNotReported) {
  auto window = Shown(40, 40, 100, 80);
  const HostPoint point = At(*window, 30, 25);
  driver->MovePointer(point.x, point.y);
  const HostButton buttons[] = {HostButton::Left, HostButton::Middle, HostButton::Right};
  for (HostButton button : buttons) {
    driver->Press(button);
    driver->Release(button);
    driver->TurnWheel();
  }
  std::vector<HostEvent> events = Collect(6, kButtons);
  for (const HostEvent& late : Drain(kButtons))
    events.push_back(late);  // nothing more may come: the wheel is not reported

  ASSERT_EQ(events.size(), 6u);
  for (std::size_t i = 0; i < events.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "event " << i);
    EXPECT_EQ(events[i].kind, i % 2 == 0 ? Kind::PointerPress : Kind::PointerRelease);
    EXPECT_EQ(events[i].button, buttons[i / 2]);
    EXPECT_EQ(events[i].window, window.get());
    EXPECT_EQ(events[i].x, 30);
    EXPECT_EQ(events[i].y, 25);
    if (i > 0) {
      EXPECT_LE(events[i].timeMs - events[i - 1].timeMs, 60000u) << "time goes forward";
    }
  }
  EXPECT_NE(events.front().timeMs, 0u);
}

// X keeps every input of a press for the window where it began, Windows sends each to the
// window under the pointer: the toolkit's model is the latter, unless a window holds the capture.
TEST_P(WindowHostConformance, AReleaseGoesWhereThePointerIsUnlessTheWindowCapturedIt) {
  struct Case {
    const char* name;
    HostButton button;
    bool capture;
  };
  const Case cases[] = {
      {"right press, released over the other window", HostButton::Right, false},
      {"middle press, released over the other window", HostButton::Middle, false},
      {"left press, released over the other window", HostButton::Left, false},
      {"left press with capture", HostButton::Left, true},
      {"right press with capture", HostButton::Right, true},
  };
  auto first = Shown(10, 10, 100, 100);
  auto second = Shown(200, 10, 100, 100);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const HostPoint start = At(*first, 50, 50);
    driver->MovePointer(start.x, start.y);
    driver->Press(c.button);
    std::vector<HostEvent> events = Collect(1, kButtons);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].window, first.get());
    if (c.capture)
      first->CapturePointer();
    const HostPoint end = At(*second, 50, 50);
    driver->MovePointer(end.x, end.y);
    driver->Release(c.button);
    events = Collect(1, kButtons);
    if (c.capture)
      first->ReleasePointer();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, Kind::PointerRelease);
    EXPECT_EQ(events[0].button, c.button);
    NativeWindow* const expected = c.capture ? first.get() : second.get();
    EXPECT_EQ(events[0].window, expected);
    const HostPoint origin = expected->Position();
    EXPECT_EQ(events[0].x, end.x - origin.x);
    EXPECT_EQ(events[0].y, end.y - origin.y);
  }

  // Released, the capture is over: the next press goes to the window under the pointer.
  ExpectClickReaches(*second, 20, 30);
}

// The owner of a modal window is disabled while it is up; the modal window takes its input.
TEST_P(WindowHostConformance, ADisabledWindowTakesNoInput) {
  auto owner = Shown(10, 10, 150, 100);
  auto dialog = Shown(250, 10, 100, 100, OwnedBy(*owner, true));
  owner->SetInputEnabled(false);
  driver->Settle();

  const HostPoint onOwner = At(*owner, 40, 50);
  ClickAt(onOwner.x, onOwner.y);
  driver->Press(HostButton::Right);
  driver->Release(HostButton::Right);
  EXPECT_TRUE(Drain(kButtons).empty()) << "nothing reaches the disabled owner";

  ExpectClickReaches(*dialog, 40, 50);

  owner->SetInputEnabled(true);
  driver->Settle();
  ExpectClickReaches(*owner, 40, 50);
}

// The toolkit starts the system's move on a left press in the title; the move ends with the
// button, and its release is the move's, not the program's.
TEST_P(WindowHostConformance, AWindowMoveFollowsThePointerUntilTheButtonComesUp) {
  auto window = Shown(100, 100, 200, 120);
  const HostPoint title = At(*window, 50, 10);
  driver->MovePointer(title.x, title.y);
  driver->Press(HostButton::Left);
  const std::vector<HostEvent> presses = Collect(1, kButtons);
  ASSERT_EQ(presses.size(), 1u);
  ASSERT_EQ(presses[0].kind, Kind::PointerPress);
  window->CapturePointer();
  if (!driver->DragWhile(*window, 70, -40, [&] { window->DragMove(); }))
    GTEST_SKIP() << "the driver cannot drag a window here; the test's output says why";
  EXPECT_TRUE(Eventually([&] { return window->Position().x == 170 && window->Position().y == 60; }))
      << "at " << window->Position().x << "," << window->Position().y;
  EXPECT_TRUE(Drain(kButtons).empty()) << "the release ended the move";

  // The capture went with the move: a click elsewhere is no longer this window's.
  auto other = Shown(500, 100, 100, 100);
  ExpectClickReaches(*other, 10, 10);
}

TEST_P(WindowHostConformance, QuitComesBehindInputAlreadyWaiting) {
  auto window = Shown(40, 40, 100, 80);
  const HostPoint point = At(*window, 30, 40);
  ClickAt(point.x, point.y);
  driver->Settle();  // the click's events are on their way to the host by now
  host->PostQuit();
  std::vector<HostEvent> events =
      Collect(3, {Kind::PointerPress, Kind::PointerRelease, Kind::Quit});
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0].kind, Kind::PointerPress);
  EXPECT_EQ(events[1].kind, Kind::PointerRelease);
  EXPECT_EQ(events[2].kind, Kind::Quit);
  EXPECT_EQ(events[2].window, nullptr);

  // With nothing waiting, the wait ends with the quit request.
  Drain({});
  host->PostQuit();
  HostEvent event;
  do {
    event = host->WaitEvent();
  } while (event.kind != Kind::Quit && event.kind != Kind::NoMoreEvents);
  EXPECT_EQ(event.kind, Kind::Quit);
}

// Work done on another thread is brought to the program's thread by a wake: asked for before a
// wait or during it, from the program's thread or another, the wait ends with it.
TEST_P(WindowHostConformance, AWakeEndsAWaitFromAnyThread) {
  auto window = Shown(40, 40, 100, 80);
  Drain({});
  // Events of the window may come first; a wait that runs out of patience fails the test.
  const auto woken = [this] {
    HostEvent event;
    while (host->WaitEventFor(event, 30000)) {
      if (event.kind == Kind::Wake) {
        return event.window == nullptr;
      }
    }
    return false;
  };
  host->Wake();
  EXPECT_TRUE(woken()) << "asked for before the wait";
  std::thread other([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    host->Wake();
  });
  EXPECT_TRUE(woken()) << "asked for from another thread during the wait";
  other.join();
}

TEST_P(WindowHostConformance, ACloseRequestIsReportedAndTheWindowStays) {
  auto window = Shown(40, 40, 100, 80);
  driver->RequestClose(*window);
  const std::vector<HostEvent> events = Collect(1, {Kind::CloseRequest});
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].window, window.get());
  driver->Settle();
  EXPECT_TRUE(driver->OnScreen(*window)) << "closing is the toolkit's decision";
}

TEST_P(WindowHostConformance, AWindowThatIsGoneGetsNoMoreEvents) {
  auto window = Shown(40, 40, 100, 80);
  const HostPoint point = At(*window, 10, 10);
  ClickAt(point.x, point.y);
  driver->RequestClose(*window);
  driver->Settle();
  window.reset();
  const std::vector<HostEvent> events = Drain(
      {Kind::PointerPress, Kind::PointerRelease, Kind::CloseRequest, Kind::FocusIn, Kind::Expose});
  for (const HostEvent& event : events)
    ADD_FAILURE() << "an event of kind " << static_cast<int>(event.kind) << " for " << event.window
                  << " after the window is gone";
}

TEST_P(WindowHostConformance, FocusGivesAWindowTheKeyboard) {
  auto main = Shown(10, 10, 100, 100);
  auto about = Shown(200, 10, 100, 100, OwnedBy(*main));
  main->Focus();
  EXPECT_TRUE(Eventually([&] { return driver->HasFocus(*main); }));
  about->Focus();
  EXPECT_TRUE(Eventually([&] { return driver->HasFocus(*about); }));
}

// Keys go to the focused window with the modifiers held (the modifier keys' own events aside).
TEST_P(WindowHostConformance, KeysReachTheFocusedWindowWithTheirModifiers) {
  auto main = Shown(10, 10, 100, 100);
  main->Focus();
  ASSERT_TRUE(Eventually([&] { return driver->HasFocus(*main); }));
  Drain({});
  struct Typed {
    HostKey key;
    unsigned modifiers;
  };
  const Typed typed[] = {{HostKey::Tab, 0},   {HostKey::Tab, kHostShift}, {HostKey::Enter, 0},
                         {HostKey::Space, 0}, {HostKey::Escape, 0},       {HostKey::Left, 0},
                         {HostKey::Up, 0},    {HostKey::Right, 0},        {HostKey::Down, 0},
                         {HostKey::Other, 0}};
  for (const Typed& key : typed) {
    SCOPED_TRACE(static_cast<unsigned>(key.key));
    driver->TypeKey(key.key, key.modifiers);
    const std::vector<HostEvent> events = KeyEvents(2, key.key);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, HostEventKind::KeyPress);
    EXPECT_EQ(events[1].kind, HostEventKind::KeyRelease);
    for (const HostEvent& event : events) {
      EXPECT_EQ(event.window, main.get());
      EXPECT_EQ(event.key, key.key);
      EXPECT_EQ(event.modifiers & kHostShift, key.modifiers & kHostShift);
    }
  }
}

// Alt+F4 closes the focused window: the system makes it a close request, or the host reports F4
// with Alt held, which the toolkit takes for one.
TEST_P(WindowHostConformance, AltF4AsksTheFocusedWindowToClose) {
  auto main = Shown(10, 10, 100, 100);
  main->Focus();
  ASSERT_TRUE(Eventually([&] { return driver->HasFocus(*main); }));
  Drain({});
  driver->TypeKey(HostKey::F4, kHostAlt);
  std::vector<HostEvent> events;
  Eventually([&] {
    HostEvent event;
    while (events.empty() && host->PollEvent(event)) {
      if (event.kind == HostEventKind::CloseRequest ||
          (event.kind == HostEventKind::KeyPress && event.key == HostKey::F4))
        events.push_back(event);
    }
    return !events.empty();
  });
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].window, main.get());
  if (events[0].kind == HostEventKind::KeyPress) {
    EXPECT_EQ(events[0].key, HostKey::F4);
    EXPECT_NE(events[0].modifiers & kHostAlt, 0u);
  }
}

TEST_P(WindowHostConformance, MinimizingTakesEveryWindowAwayUntilTheApplicationIsRestored) {
  auto main = Shown(50, 50, 100, 100);
  auto about = Made(200, 80, 100, 100, OwnedBy(*main));
  about->Show();
  driver->Settle();

  host->MinimizeApplication();
  EXPECT_TRUE(Eventually([&] { return !driver->OnScreen(*main) && !driver->OnScreen(*about); }));

  host->RestoreApplication();
  EXPECT_TRUE(Eventually([&] { return driver->OnScreen(*main) && driver->OnScreen(*about); }));
  EXPECT_TRUE(Eventually([&] { return main->Position().x == 50 && main->Position().y == 50; }))
      << "back where it was";
  EXPECT_TRUE(Drain({Kind::Restored}).empty()) << "the program asked for it";

  // The user restores it from the taskbar: the program hears of it once.
  about->Hide();
  host->MinimizeApplication();
  EXPECT_TRUE(Eventually([&] { return !driver->OnScreen(*main); }));
  Drain({});
  driver->RestoreFromTaskbar(*main);
  EXPECT_EQ(Collect(1, {Kind::Restored}).size(), 1u);
  EXPECT_TRUE(Eventually([&] { return driver->OnScreen(*main); }));
  EXPECT_TRUE(Drain({Kind::Restored}).empty()) << "once";
  EXPECT_FALSE(driver->OnScreen(*about)) << "a hidden window stays hidden";
}

TEST_P(WindowHostConformance, MinimizedAtTheStartNothingIsShownUntilRestored) {
  if (!driver->RestoresWhatWasNeverShown())
    GTEST_SKIP() << "no taskbar: nothing can restore a window that was never shown";
  // The window waits for the restore in the toolkit, which shows it once the Restored came.
  auto main = Made(50, 50, 100, 100);
  host->MinimizeApplication();
  driver->Settle();
  EXPECT_FALSE(driver->OnScreen(*main));
  Drain({});
  driver->RestoreFromTaskbar(*main);
  EXPECT_EQ(Collect(1, {Kind::Restored}).size(), 1u);
  main->Show();
  EXPECT_TRUE(Eventually([&] { return driver->OnScreen(*main); }));
}

}  // namespace
