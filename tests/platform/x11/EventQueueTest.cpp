#include <gtest/gtest.h>
#include <poll.h>

#include <cstdint>

#include "platform/x11/X11EventQueue.h"

namespace {

// Implements the interface with empty bodies, since the queue test needs only distinct window
// addresses.
struct StandInWindow : NativeWindow {
  void Show() override {}
  void Hide() override {}
  void SetBounds(int, int, int, int) override {}
  HostPoint Position() const override { return {}; }
  void Present(const std::uint32_t*, int, int) override {}
  void SetInputEnabled(bool) override {}
  void Focus() override {}
  void CapturePointer() override {}
  void ReleasePointer() override {}
  void DragMove() override {}
};

TEST(X11EventQueue, AQuitRequestWakesAPollAndComesBehindWhatIsQueued) {
  X11EventQueue queue;
  ASSERT_GE(queue.WakeFd(), 0);
  EXPECT_FALSE(queue.TakeWakes()) << "nothing written yet";
  queue.Push(HostEventKind::FocusIn);
  queue.PostQuit();
  queue.PostQuit();
  pollfd wake{queue.WakeFd(), POLLIN, 0};
  ASSERT_EQ(poll(&wake, 1, 0), 1) << "a wait on the connection ends for it";
  // One call clears the wake-ups of both requests, yet both Quit events stay queued behind
  // FocusIn.
  EXPECT_TRUE(queue.TakeWakes());
  EXPECT_EQ(poll(&wake, 1, 0), 0) << "read to the end";
  EXPECT_EQ(queue.Take().kind, HostEventKind::FocusIn);
  EXPECT_EQ(queue.Take().kind, HostEventKind::Quit);
  EXPECT_EQ(queue.Take().kind, HostEventKind::Quit);
  EXPECT_TRUE(queue.Empty());
}

TEST(X11EventQueue, DropsTheReleasesOfOneButtonAndTheEventsOfAWindowThatIsGone) {
  X11EventQueue queue;
  StandInWindow main;
  StandInWindow about;
  NativeWindow* mainWindow = &main;
  NativeWindow* aboutWindow = &about;
  HostEvent leftUp{HostEventKind::PointerRelease, mainWindow, HostButton::Left};
  HostEvent rightUp{HostEventKind::PointerRelease, mainWindow, HostButton::Right};
  HostEvent leftDown{HostEventKind::PointerPress, mainWindow, HostButton::Left};
  HostEvent aboutExpose{HostEventKind::Expose, aboutWindow};
  // Of these five, DropReleases removes the first and the last, and Forget removes the Expose. The
  // right release and the left press remain, in that order.
  for (const HostEvent& event : {leftUp, rightUp, leftDown, aboutExpose, leftUp}) {
    queue.Push(event);
  }
  queue.DropReleases(HostButton::Left);
  queue.Forget(*aboutWindow);
  const HostEvent first = queue.Take();
  EXPECT_EQ(first.kind, HostEventKind::PointerRelease);
  EXPECT_EQ(first.button, HostButton::Right);
  EXPECT_EQ(queue.Take().kind, HostEventKind::PointerPress);
  EXPECT_TRUE(queue.Empty());
}

}  // namespace
