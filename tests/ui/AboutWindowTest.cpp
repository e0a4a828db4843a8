// The About window, opened from the launcher window once both choices are shown.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "ui/UiFixture.h"

namespace {

// Opens the About window from the launcher and checks where it appears, how its Salir label looks
// and which gestures close it. Then lines up the steps and Start runs them; what one step sets off
// is looked at in a later one, once its events have been handled. Locals caught by reference are
// filled in during Start and compared after it. Both editions are installed for each test, so the
// launcher has choices to show and no error box gets in the way.
class AboutWindow : public UiTest {
 protected:
  void SetUp() override { BothEditionsInstalled(); }

  void OpenAbout() { Click(Launcher, Launcher->Acerca); }
  void ClickSalir() { Click(About, About->Label12); }
};

TEST_F(AboutWindow, IsCentredAtFirstAndStaysWhereItWasDragged) {
  Then([this] {
    EXPECT_FALSE(About->Visible());
    OpenAbout();
  });
  Then([this] {
    ASSERT_TRUE(About->Visible());
    // A window of 434 by 299 on a screen of 1024 by 768 lands at 295, 234; the division drops the
    // half pixel of 469 / 2.
    EXPECT_EQ(About->Left(), (1024 - 434) / 2);
    EXPECT_EQ(About->Top(), (768 - 299) / 2);
    // Plays the part of the system's own window move. It is set in this step, with About already
    // shown, because a form that has not been opened yet has no native window to hang it on.
    WindowOf(About)->OnDragMove = [](HeadlessNativeWindow& window) {
      window.SetBounds(50, 60, window.ClientWidth(), window.ClientHeight());
    };
    Press(About, About->Label1);
    ClickSalir();
  });
  Then([this] {
    EXPECT_FALSE(About->Visible());
    OpenAbout();
  });
  Then([this] {
    EXPECT_TRUE(About->Visible());
    // The second showing must not centre the window again.
    EXPECT_EQ(About->Left(), 50);
    EXPECT_EQ(About->Top(), 60);
    ClickSalir();
  });
  Start();
  // The one press on Label1 is the one drag; opening and closing must not start another.
  EXPECT_EQ(WindowOf(About)->DragMoveCount(), 1);
  EXPECT_FALSE(About->Visible());
}

TEST_F(AboutWindow, SalirKeepsItsSizeBetweenShowings) {
  Then([this] { OpenAbout(); });
  Then([this] {
    EXPECT_EQ(About->Label12->Font().Size(), 8);
    MoveOver(About, About->Label12);
    ClickSalir();
  });
  Then([this] { OpenAbout(); });
  Then([this] {
    EXPECT_TRUE(About->Visible());
    // The window closed with the pointer on the label, so no move off it has brought the size back
    // from 10 to 8. Only the move below does that.
    EXPECT_EQ(About->Label12->Font().Size(), 10);
    // The exit bar beside the label.
    host.Move(WindowOf(About), 300, 212);
  });
  Then([this] {
    EXPECT_EQ(About->Label12->Font().Size(), 8);
    ClickSalir();
  });
  Start();
  EXPECT_FALSE(About->Visible());
}

struct ClosingCase {
  const char* name;
  // Queues pointer events on the open About window.
  void (*acts)(HeadlessWindowHost& host, NativeWindow* about);
  std::string expected;  // while the About window is up, after the events
  // 1 when the launcher, enabled again, acts on the click on SKLatino; 0 when About is still up
  // and the disabled launcher ignores it.
  std::size_t launchesAfter;
};

// gtest finds this overload by the argument's type and uses it in its messages in place of a dump
// of the struct's bytes.
void PrintTo(const ClosingCase& c, std::ostream* out) {
  *out << c.name;
}

class AboutClosing : public AboutWindow, public ::testing::WithParamInterface<ClosingCase> {};

TEST_P(AboutClosing, GivesTheLauncherBackWithoutANewDetection) {
  int opens = 0;
  int opensWhenClosed = 0;
  std::string seen;
  Then([&] {
    opens = keys.hive.OpenCount();
    OpenAbout();
  });
  Then([&] { GetParam().acts(host, WindowOf(About)); });
  Then([&] {
    // Each flag prints as 0 or 1. The glyph is the picture the close button carries while it is
    // held down.
    seen = "about-visible=" + std::to_string(About->Visible()) +
           " launcher-enabled=" + std::to_string(Launcher->Enabled()) +
           " glyph=" + std::to_string(!About->BtClose->Picture().Empty());
    // Counted before the click on SKLatino, so that whatever a launch does with the registry stays
    // out of the comparison.
    opensWhenClosed = keys.hive.OpenCount();
    Click(Launcher, Launcher->SKLatino);
  });
  Start();
  EXPECT_EQ(seen, GetParam().expected);
  EXPECT_EQ(programs.Started().size(), GetParam().launchesAfter);
  // No detection ran again: the registry was not touched.
  EXPECT_EQ(opensWhenClosed, opens);
  EXPECT_TRUE(host.MessageBoxes().empty());
}

const std::string kClosedBack = "about-visible=0 launcher-enabled=1 glyph=0";

INSTANTIATE_TEST_SUITE_P(
    Routes, AboutClosing,
    ::testing::Values(ClosingCase{"SalirLabel",
                                  [](HeadlessWindowHost& host, NativeWindow* about) {
                                    host.Press(about, HostButton::Left, 357, 226);
                                    host.Release(about, HostButton::Left, 357, 226);
                                  },
                                  kClosedBack, 1},
                      ClosingCase{"ExitBarBesideTheLabel",
                                  [](HeadlessWindowHost& host, NativeWindow* about) {
                                    host.Press(about, HostButton::Left, 300, 212);
                                    host.Release(about, HostButton::Left, 300, 212);
                                  },
                                  kClosedBack, 1},
                      ClosingCase{"CloseButtonReleasedElsewhere",
                                  [](HeadlessWindowHost& host, NativeWindow* about) {
                                    // The press on the close button decides: letting go at 200,
                                    // 150, well away from it, still closes the window.
                                    host.Press(about, HostButton::Left, 410, 17);
                                    host.Move(about, 200, 150);
                                    host.Release(about, HostButton::Left, 200, 150);
                                  },
                                  kClosedBack, 1},
                      ClosingCase{"CloseButtonHeldWithTheRightButtonReleasedElsewhere",
                                  [](HeadlessWindowHost& host, NativeWindow* about) {
                                    // The right button puts the glyph up but does not close, and a
                                    // release away from the button leaves the glyph there. About
                                    // stays open, so the later click on SKLatino launches nothing.
                                    host.Press(about, HostButton::Right, 410, 17);
                                    host.Release(about, HostButton::Right, 200, 150);
                                  },
                                  "about-visible=1 launcher-enabled=0 glyph=1", 0},
                      ClosingCase{"PressOnTheBackgroundDoesNothing",
                                  [](HeadlessWindowHost& host, NativeWindow* about) {
                                    host.Press(about, HostButton::Left, 200, 270);
                                    host.Release(about, HostButton::Left, 200, 270);
                                  },
                                  "about-visible=1 launcher-enabled=0 glyph=0", 0}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
