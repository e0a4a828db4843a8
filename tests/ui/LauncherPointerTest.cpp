// What the launcher window does with the pointer once both choices are shown.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "platform/toolkit/drawing/TextEngine.h"
#include "ui/UiFixture.h"

namespace {

// One raw pointer event at a named place of the launcher window: a control's middle,
// "background" (bare background picture), "outside" (off the window), or "@x,y".
struct Act {
  enum Kind { Press, Release, Move } kind;
  // Queue reads this for presses and releases only; a move ignores it.
  HostButton button;
  const char* where;
};

constexpr HostButton L = HostButton::Left;
constexpr HostButton R = HostButton::Right;

Act P(HostButton button, const char* where) {
  return {Act::Press, button, where};
}
Act U(HostButton button, const char* where) {
  return {Act::Release, button, where};
}
// L merely fills the button field, since the Move branch of Queue never passes a button to the
// host.
Act M(const char* where) {
  return {Act::Move, L, where};
}

struct PointerCase {
  const char* name;
  std::vector<Act> acts;
  // Compared as a whole string with what Outcome() returns, so a case pins every field, including
  // the ones that must stay at 0.
  std::string expected;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the raw
// bytes of the struct.
void PrintTo(const PointerCase& c, std::ostream* out) {
  *out << c.name;
}

class LauncherPointer : public UiTest {
 protected:
  void SetUp() override { BothEditionsInstalled(); }

  // Call it from inside a Then step: both WindowOf and the lookup of a control by name need
  // Launcher to exist. The acts go to the host in the order given.
  void Queue(const std::vector<Act>& acts) {
    for (const Act& act : acts) {
      const auto [x, y] = PointOf(act.where);
      switch (act.kind) {
        case Act::Press:
          host.Press(WindowOf(Launcher), act.button, x, y);
          break;
        case Act::Release:
          host.Release(WindowOf(Launcher), act.button, x, y);
          break;
        case Act::Move:
          host.Move(WindowOf(Launcher), x, y);
          break;
      }
    }
  }

  // The fixed names are tried first, then the "@x,y" form, then the name of a control. "@40,60"
  // gives {40, 60}, while "BtMin" gives the middle of that control as it is laid out when this is
  // called.
  static std::pair<int, int> PointOf(const std::string& where) {
    if (where == "background") {
      return {300, 32};
    }
    if (where == "outside") {
      return {-40, 150};
    }
    int x = 0;
    int y = 0;
    // Both numbers must convert. A control's name fails on the "@" at once, so sscanf returns 0
    // and the name is looked up below.
    if (std::sscanf(where.c_str(), "@%d,%d", &x, &y) == 2) {
      return {x, y};
    }
    const TControl* control = ControlNamed(*Launcher, where);
    // EXPECT rather than ASSERT, because ASSERT needs a function returning void. An unknown name
    // therefore fails the test here and goes on with {0, 0} instead of dereferencing null.
    EXPECT_NE(control, nullptr) << where;
    return control == nullptr ? std::pair{0, 0} : std::pair{MiddleX(control), MiddleY(control)};
  }

  // Puts the end state in one line so that a case can compare it all at once. Flags print as 0 or
  // 1, while "started" and "drags" are counts, so a second launch would show as started=2. A glyph
  // counts as 1 while the button's picture is not empty.
  std::string Outcome() const {
    return "minimized=" + std::to_string(host.Minimized()) +
           " closed=" + std::to_string(app->Terminated()) +
           " started=" + std::to_string(programs.Started().size()) +
           " drags=" + std::to_string(WindowOf(Launcher)->DragMoveCount()) +
           " min-glyph=" + std::to_string(!Launcher->BtMin->Picture().Empty()) +
           " close-glyph=" + std::to_string(!Launcher->BtClose->Picture().Empty());
  }

  // The order of the labels here is the order that the expected strings of the HoverCase values
  // must follow.
  std::string Sizes() const {
    return "Config1=" + std::to_string(Launcher->Config1->Font().Size()) +
           " Acerca=" + std::to_string(Launcher->Acerca->Font().Size()) +
           " SKLatino=" + std::to_string(Launcher->SKLatino->Font().Size()) +
           " SKInter=" + std::to_string(Launcher->SKInter->Font().Size());
  }
};

// These must match Outcome() character for character; a field added or moved there has to be
// changed here and in the strings spelled out in the cases below.
const std::string kNothing = "minimized=0 closed=0 started=0 drags=0 min-glyph=0 close-glyph=0";
const std::string kMinimized = "minimized=1 closed=0 started=0 drags=0 min-glyph=0 close-glyph=0";
const std::string kClosed = "minimized=0 closed=1 started=0 drags=0 min-glyph=0 close-glyph=0";
const std::string kDragged = "minimized=0 closed=0 started=0 drags=1 min-glyph=0 close-glyph=0";

// WithParamInterface adds just the parameter. TestWithParam would bring in a second testing::Test
// base beside the one that UiTest already has.
class LauncherActions : public LauncherPointer,
                        public ::testing::WithParamInterface<PointerCase> {};

TEST_P(LauncherActions, EndAsExpected) {
  Then([this] { Queue(GetParam().acts); });
  Start();
  EXPECT_EQ(Outcome(), GetParam().expected);
}

// A left press keeps the pointer with the button, so a release outside the window still acts. A
// right press does not: released elsewhere, nothing happens and the glyph set by the press stays.
// In MinimizeActsOnTheNextReleaseOverIt the first right press sets min-glyph to 1, the release on
// the background leaves it so, and the later release over BtMin minimizes and clears it, although
// that press began on the background.
INSTANTIATE_TEST_SUITE_P(
    Buttons, LauncherActions,
    ::testing::Values(
        PointerCase{"MinimizeClicked", {P(L, "BtMin"), U(L, "BtMin")}, kMinimized},
        PointerCase{"MinimizeReleasedElsewhere",
                    {P(L, "BtMin"), M("outside"), U(L, "outside")},
                    kMinimized},
        PointerCase{
            "CloseReleasedElsewhere", {P(L, "BtClose"), M("outside"), U(L, "outside")}, kClosed},
        PointerCase{"MinimizeHeldWithTheRightButton",
                    {P(R, "BtMin")},
                    "minimized=0 closed=0 started=0 drags=0 min-glyph=1 close-glyph=0"},
        PointerCase{"MinimizeRightButtonReleasedElsewhere",
                    {P(R, "BtMin"), U(R, "background")},
                    "minimized=0 closed=0 started=0 drags=0 min-glyph=1 close-glyph=0"},
        PointerCase{"MinimizeActsOnTheNextReleaseOverIt",
                    {P(R, "BtMin"), U(R, "background"), P(R, "background"), U(R, "BtMin")},
                    kMinimized},
        PointerCase{"CloseRightButtonReleasedOverIt", {P(R, "BtClose"), U(R, "BtClose")}, kClosed},
        PointerCase{"CloseRightButtonReleasedElsewhere",
                    {P(R, "BtClose"), U(R, "outside")},
                    "minimized=0 closed=0 started=0 drags=0 min-glyph=0 close-glyph=1"}),
    [](const auto& param) { return std::string(param.param.name); });

// The release is what closes, and the left button's capture decides who gets it. Pressed on
// Config1 and let go outside, it still reaches Config1; pressed on the background, it does not,
// even over Config1. The right button takes no capture, so its release goes to the control under
// the pointer.
INSTANTIATE_TEST_SUITE_P(
    Salir, LauncherActions,
    ::testing::Values(PointerCase{"LeftPressReleasedAnywhere",
                                  {P(L, "Config1"), M("outside"), U(L, "outside")},
                                  kClosed},
                      PointerCase{"RightReleaseOverItAfterAPressElsewhere",
                                  {P(R, "background"), U(R, "Config1")},
                                  kClosed},
                      PointerCase{"LeftPressElsewhereReleasedOverIt",
                                  {P(L, "background"), M("Config1"), U(L, "Config1")},
                                  kNothing}),
    [](const auto& param) { return std::string(param.param.name); });

// Unlike the buttons above, a choice needs a left press and a release that both fall within the
// label that was pressed.
INSTANTIATE_TEST_SUITE_P(
    Choices, LauncherActions,
    ::testing::Values(PointerCase{"PressedAndReleasedOutside",
                                  {P(L, "SKLatino"), M("background"), U(L, "background")},
                                  kNothing},
                      // The label holds the capture: a release on its own bar is outside it.
                      PointerCase{"LabelPressedAndReleasedOnItsBar",
                                  {P(L, "SKLatino"), M("@40,60"), U(L, "@40,60")},
                                  kNothing},
                      PointerCase{"RightButtonClickLaunchesNothing",
                                  {P(R, "SKInter"), U(R, "SKInter")},
                                  kNothing}),
    [](const auto& param) { return std::string(param.param.name); });

// No release is queued: the press alone must start the drag, with either button.
INSTANTIATE_TEST_SUITE_P(
    Drag, LauncherActions,
    ::testing::Values(PointerCase{"ByTheTitle", {P(L, "Label1")}, kDragged},
                      PointerCase{"ByTheMotto", {P(L, "Label2")}, kDragged},
                      PointerCase{"ByTheAuthorWithTheRightButton", {P(R, "Label3")}, kDragged},
                      PointerCase{"ByTheEmail", {P(L, "Label4")}, kDragged},
                      PointerCase{"NotByTheBackground", {P(L, "background")}, kNothing},
                      PointerCase{"NotByTheAvatar", {P(L, "Image2")}, kNothing}),
    [](const auto& param) { return std::string(param.param.name); });

struct HoverCase {
  const char* name;
  std::vector<const char*> moves;
  std::string expected;
};

void PrintTo(const HoverCase& c, std::ostream* out) {
  *out << c.name;
}

class LauncherHover : public LauncherPointer, public ::testing::WithParamInterface<HoverCase> {};

// With an empty list nothing is queued, and the sizes read are those at rest.
TEST_P(LauncherHover, SizesFollowThePointer) {
  Then([this] {
    for (const char* where : GetParam().moves) {
      Queue({M(where)});
    }
  });
  Start();
  EXPECT_EQ(Sizes(), GetParam().expected);
}

// Points of the choice bars outside their labels.
constexpr const char* kLatinoBar = "@40,60";
// Both points are on a bar and left of its label. In layout coordinates the bars begin at x 23 and
// the labels at x 88 and 93, and the bars span y 49 to 124 and y 129 to 204.
constexpr const char* kInterBar = "@40,190";

// The small labels shrink again over the background, but a grown choice shrinks only over its own
// bar. In ChoiceIsNotResetByTheBackground, SKInter grows to 16, the background leaves it at 16,
// and Config1 then grows to 10 beside it.
INSTANTIATE_TEST_SUITE_P(
    Moves, LauncherHover,
    ::testing::Values(
        HoverCase{"AtRest", {}, "Config1=9 Acerca=9 SKLatino=14 SKInter=14"},
        HoverCase{"OverSalir", {"Config1"}, "Config1=10 Acerca=9 SKLatino=14 SKInter=14"},
        HoverCase{"OverAcerca", {"Acerca"}, "Config1=9 Acerca=10 SKLatino=14 SKInter=14"},
        HoverCase{"SmallLabelsBackOverTheBackground",
                  {"Config1", "Acerca", "background"},
                  "Config1=9 Acerca=9 SKLatino=14 SKInter=14"},
        HoverCase{"OverTheLatinoChoice", {"SKLatino"}, "Config1=9 Acerca=9 SKLatino=16 SKInter=14"},
        HoverCase{"LatinoBackOverItsBar",
                  {"SKLatino", kLatinoBar},
                  "Config1=9 Acerca=9 SKLatino=14 SKInter=14"},
        HoverCase{"InterBackOverItsBar",
                  {"SKInter", kInterBar},
                  "Config1=9 Acerca=9 SKLatino=14 SKInter=14"},
        HoverCase{"ChoiceLeftOutOfTheWindowStaysGrown",
                  {"SKLatino", "outside"},
                  "Config1=9 Acerca=9 SKLatino=16 SKInter=14"},
        HoverCase{"ChoiceIsNotResetByTheBackground",
                  {"SKInter", "background", "Config1"},
                  "Config1=10 Acerca=9 SKLatino=14 SKInter=16"},
        HoverCase{"ChoiceIsNotResetByTheOtherBar",
                  {"SKInter", kLatinoBar},
                  "Config1=9 Acerca=9 SKLatino=14 SKInter=16"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(LauncherPointer, AcercaGrowsRightAndDownFromItsCorner) {
  int restWidth = 0;
  int restHeight = 0;
  Then([&] {
    // Measured before the move is queued, while the font is still at its rest size of 9.
    restWidth = Launcher->Acerca->Width();
    restHeight = Launcher->Acerca->Height();
    Queue({M("Acerca")});
  });
  Start();
  EXPECT_EQ(Launcher->Acerca->Font().Size(), 10);
  EXPECT_EQ(Launcher->Acerca->Left(), 379);
  EXPECT_EQ(Launcher->Acerca->Top(), 246);
  // The width may stay the same because the text wraps, but two lines of a larger font must be
  // taller.
  EXPECT_GE(Launcher->Acerca->Width(), restWidth);
  EXPECT_GT(Launcher->Acerca->Height(), restHeight);
  // Still the two lines "Acerca" and "de...".
  EXPECT_EQ(
      app->Text()
          .Lines(Launcher->Acerca->Font(), 96, "Acerca de...", Launcher->Acerca->Width(), true)
          .size(),
      2u);
}

TEST_F(LauncherPointer, DoubleClickOnAChoiceLaunchesOnce) {
  Then([this] {
    const int x = MiddleX(Launcher->BSKInter);
    // On the bar below its label, which spans y 155 to 183 in the layout, so this also shows that
    // the bar launches as the label does.
    const int y = 195;
    host.Press(WindowOf(Launcher), L, x, y, 500000);
    host.Release(WindowOf(Launcher), L, x, y, 500050);
    host.Press(WindowOf(Launcher), L, x, y, 500100);
    host.Release(WindowOf(Launcher), L, x, y, 500150);
  });
  Start();
  // Comparing the whole list checks the edition and that the second click added no further launch.
  EXPECT_EQ(programs.Started(),
            std::vector<std::string>{"\"" + kInterFolder + "KelLauncher.exe\""});
}

TEST_F(LauncherPointer, VisibleBannerTakesThePointerOverItsArea) {
  // (200, 160) lies in SKInter and under the banner; (200, 180) in SKInter below it.
  Then([this] {
    // The banner has to be showing before the pointer events arrive, or they would reach SKInter
    // beneath it.
    Launcher->Versiones->Show();
    Queue({M("@200,160"), P(L, "@200,160"), U(L, "@200,160")});
  });
  Then([this] {
    // Checked before the second click, whose launch would hide one wrongly made through the
    // banner. Size 14 shows that the move did not reach the label either.
    EXPECT_EQ(Launcher->SKInter->Font().Size(), 14);
    EXPECT_TRUE(programs.Started().empty());
    Queue({P(L, "@200,180"), U(L, "@200,180")});
  });
  Start();
  EXPECT_EQ(programs.Started(),
            std::vector<std::string>{"\"" + kInterFolder + "KelLauncher.exe\""});
}

TEST_F(LauncherPointer, MinimizeAndRestoreKeepTheWindowAsItWas) {
  int opens = 0;
  Then([&] {
    // Taken once the choices are shown, so the opens made by detection are already counted and any
    // later rise comes from minimizing or restoring.
    opens = keys.hive.OpenCount();
    // The label is grown first so that there is a changed look to keep: its 16 must survive both
    // the minimizing and the restoring.
    Queue({M("SKLatino"), P(L, "BtMin"), U(L, "BtMin")});
  });
  Then([&] {
    EXPECT_TRUE(host.Minimized());
    host.RestoreFromTaskbar();
  });
  Start();
  EXPECT_FALSE(app->Minimized());
  EXPECT_TRUE(Launcher->SKLatino->Visible());
  EXPECT_TRUE(Launcher->BSKInter->Visible());
  EXPECT_FALSE(Launcher->Versiones->Visible());
  EXPECT_EQ(Launcher->SKLatino->Font().Size(), 16);
  // An equal count means that restoring the window did not read the installed editions again.
  EXPECT_EQ(keys.hive.OpenCount(), opens);
}

}  // namespace
