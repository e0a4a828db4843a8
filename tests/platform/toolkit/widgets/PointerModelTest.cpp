#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/toolkit/ToolkitFixture.h"

namespace {

// A raw pointer event as a host reports it.
struct Raw {
  enum Kind { Press, Release, Move } kind;
  HostButton button;
  int x;
  int y;
  std::uint32_t time;
};

constexpr HostButton L = HostButton::Left;
constexpr HostButton R = HostButton::Right;

Raw P(HostButton b, int x, int y, std::uint32_t t) {
  return {Raw::Press, b, x, y, t};
}
Raw U(HostButton b, int x, int y, std::uint32_t t) {
  return {Raw::Release, b, x, y, t};
}
Raw M(int x, int y, std::uint32_t t) {
  return {Raw::Move, L, x, y, t};
}

struct Scenario {
  const char* name;
  std::vector<Raw> events;
  std::vector<std::string> expected;
};

void PrintTo(const Scenario& scenario, std::ostream* out) {
  *out << scenario.name;
}

const char* ButtonName(TMouseButton button) {
  switch (button) {
    case mbLeft:
      return "L";
    case mbRight:
      return "R";
    case mbMiddle:
      break;
  }
  return "M";
}

// Layout, form 200 x 100:  A 0..49 x 0..49; B 60..109 x 0..49; C 30..79 x 30..79 created
// after both (covers parts of them); Hidden 60..109 x 0..49 over B, hidden.
class PointerModel : public ToolkitTest, public ::testing::WithParamInterface<Scenario> {
 protected:
  void SetUp() override {
    form = NewForm(200, 100);
    Add("A", 0, 0, 50, 50);
    Add("B", 60, 0, 50, 50);
    Add("C", 30, 30, 50, 50);
    Add("Hidden", 60, 0, 50, 50)->Hide();
    form->Show();
  }

  TImage* Add(const std::string& name, int left, int top, int width, int height) {
    TImage* control = form->CreateControl<TImage>();
    control->Name = name;
    control->SetBounds(left, top, width, height);
    control->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState shift, int x, int y) {
      log.push_back("down " + NameOf(s) + " " + ButtonName(b) +
                    (shift.Contains(ssDouble) ? " double" : "") + " " + std::to_string(x) + "," +
                    std::to_string(y));
    };
    control->OnMouseUp = [this](TObject* s, TMouseButton b, TShiftState, int x, int y) {
      log.push_back("up " + NameOf(s) + " " + ButtonName(b) + " " + std::to_string(x) + "," +
                    std::to_string(y));
    };
    control->OnMouseMove = [this](TObject* s, TShiftState, int x, int y) {
      log.push_back("move " + NameOf(s) + " " + std::to_string(x) + "," + std::to_string(y));
    };
    control->OnClick = [this](TObject* s) { log.push_back("click " + NameOf(s)); };
    control->OnDblClick = [this](TObject* s) { log.push_back("dblclick " + NameOf(s)); };
    return control;
  }

  static std::string NameOf(TObject* sender) { return static_cast<TControl*>(sender)->Name; }

  TForm* form = nullptr;
  std::vector<std::string> log;
};

TEST_P(PointerModel, DeliversAsTheModelSays) {
  for (const Raw& raw : GetParam().events) {
    switch (raw.kind) {
      case Raw::Press:
        host.Press(form->Handle(), raw.button, raw.x, raw.y, raw.time);
        break;
      case Raw::Release:
        host.Release(form->Handle(), raw.button, raw.x, raw.y, raw.time);
        break;
      case Raw::Move:
        host.Queue({HostEventKind::PointerMove, form->Handle(), L, raw.x, raw.y, raw.time});
        break;
    }
  }
  app.ProcessMessages();
  EXPECT_EQ(log, GetParam().expected);
  EXPECT_FALSE(Window(form).Captured()) << "every button is up again";
}

const Scenario kScenarios[] = {
    {"LeftPressAndReleaseInsideClicksBeforeTheRelease",
     {P(L, 10, 12, 1000), U(L, 20, 22, 1100)},
     {"down A L 10,12", "click A", "up A L 20,22"}},
    {"LeftReleaseGoesToThePressedControlWhereverThePointerIs",
     {P(L, 10, 10, 1000), M(70, 10, 1050), U(L, 70, 10, 1100)},
     {"down A L 10,10", "move A 70,10", "up A L 70,10"}},
    {"LeftReleaseOutsideTheWindowStillGoesToThePressedControl",
     {P(L, 10, 10, 1000), U(L, -40, 300, 1100)},
     {"down A L 10,10", "up A L -40,300"}},
    {"LeavingAndComingBackBeforeTheReleaseStillClicks",
     {P(L, 10, 10, 1000), M(150, 90, 1020), M(5, 5, 1040), U(L, 5, 5, 1100)},
     {"down A L 10,10", "move A 150,90", "move A 5,5", "click A", "up A L 5,5"}},
    {"LeftPressOnAnotherControlDoesNotClickWhereItIsReleased",
     {P(L, 70, 10, 1000), U(L, 10, 10, 1100)},
     {"down B L 10,10", "up B L -50,10"}},
    {"RightButtonNeitherCapturesNorClicks",
     {P(R, 10, 10, 1000), U(R, 70, 10, 1100), P(R, 10, 10, 3000), U(R, 10, 10, 3100)},
     {"down A R 10,10", "up B R 10,10", "down A R 10,10", "up A R 10,10"}},
    {"RightReleaseOverAControlReachesItWhereverThePressBegan",
     {P(R, 150, 90, 1000), U(R, 70, 20, 1100)},
     {"up B R 10,20"}},
    {"RightReleaseOutsideEveryControlReachesNone",
     {P(R, 10, 10, 1000), U(R, 500, 500, 1100)},
     {"down A R 10,10"}},
    {"WhileTheLeftButtonIsCapturedOtherButtonsGoToTheCapturer",
     {P(L, 10, 10, 1000), P(R, 70, 10, 1050), U(R, 70, 10, 1080), U(L, 70, 10, 1100)},
     {"down A L 10,10", "down A R 70,10", "up A R 70,10", "up A L 70,10"}},
    {"TheTopmostControlWins",
     {P(L, 40, 40, 1000), U(L, 40, 40, 1100)},
     {"down C L 10,10", "click C", "up C L 10,10"}},
    {"AHiddenControlPassesEventsToTheOneBelow",
     {M(65, 5, 900), P(L, 65, 5, 1000), U(L, 65, 5, 1100)},
     {"move B 5,5", "down B L 5,5", "click B", "up B L 5,5"}},
    {"PressOnTheBareFormReachesNoControlAndCapturesForIt",
     {P(L, 150, 90, 1000), M(10, 10, 1050), U(L, 10, 10, 1100), M(10, 10, 1200)},
     {"move A 10,10"}},
    {"MovesWithoutCaptureGoToTheControlUnderThePointer",
     {M(10, 10, 1000), M(70, 10, 1010), M(150, 90, 1020), M(40, 40, 1030)},
     {"move A 10,10", "move B 10,10", "move C 10,10"}},
    {"ADoubleClickClicksOnce",
     {P(L, 10, 10, 1000), U(L, 10, 10, 1050), P(L, 11, 11, 1200), U(L, 11, 11, 1250)},
     {"down A L 10,10", "click A", "up A L 10,10", "dblclick A", "down A L double 11,11",
      "up A L 11,11"}},
    {"ASecondPressAtTheDoubleClickTimeIsANewClick",
     {P(L, 10, 10, 1000), U(L, 10, 10, 1050), P(L, 10, 10, 1500), U(L, 10, 10, 1550)},
     {"down A L 10,10", "click A", "up A L 10,10", "down A L 10,10", "click A", "up A L 10,10"}},
    {"ASecondPressJustInsideTheTimeIsADoubleClick",
     {P(L, 10, 10, 1000), U(L, 10, 10, 1050), P(L, 10, 10, 1499), U(L, 10, 10, 1550)},
     {"down A L 10,10", "click A", "up A L 10,10", "dblclick A", "down A L double 10,10",
      "up A L 10,10"}},
    {"ASecondPressTooFarAwayIsANewClick",
     {P(L, 10, 10, 1000), U(L, 10, 10, 1050), P(L, 13, 10, 1200), U(L, 13, 10, 1250)},
     {"down A L 10,10", "click A", "up A L 10,10", "down A L 13,10", "click A", "up A L 13,10"}},
    {"AThirdQuickPressBeginsAClickAgain",
     {P(L, 10, 10, 1000), U(L, 10, 10, 1050), P(L, 10, 10, 1100), U(L, 10, 10, 1150),
      P(L, 10, 10, 1200), U(L, 10, 10, 1250)},
     {"down A L 10,10", "click A", "up A L 10,10", "dblclick A", "down A L double 10,10",
      "up A L 10,10", "down A L 10,10", "click A", "up A L 10,10"}},
    {"ARightPressBetweenBreaksADoubleClick",
     {P(L, 10, 10, 1000), U(L, 10, 10, 1050), P(R, 10, 10, 1100), U(R, 10, 10, 1120),
      P(L, 10, 10, 1200), U(L, 10, 10, 1250)},
     {"down A L 10,10", "click A", "up A L 10,10", "down A R 10,10", "up A R 10,10",
      "down A L 10,10", "click A", "up A L 10,10"}},
    {"DoubleClickTimeIsComparedAcrossTheClockWrap",
     {P(L, 10, 10, 0xFFFFFF00u), U(L, 10, 10, 0xFFFFFF80u), P(L, 10, 10, 0x40u),
      U(L, 10, 10, 0x60u)},
     {"down A L 10,10", "click A", "up A L 10,10", "dblclick A", "down A L double 10,10",
      "up A L 10,10"}},
};

INSTANTIATE_TEST_SUITE_P(Toolkit, PointerModel, ::testing::ValuesIn(kScenarios),
                         [](const ::testing::TestParamInfo<Scenario>& param) {
                           return std::string(param.param.name);
                         });

class PointerState : public ToolkitTest {};

TEST_F(PointerState, LeftPressCapturesAtTheHostUntilItsRelease) {
  TForm* form = NewForm();
  form->CreateControl<TImage>()->SetBounds(0, 0, 50, 50);
  form->Show();
  host.Press(form->Handle(), L, 10, 10);
  app.ProcessMessages();
  EXPECT_TRUE(Window(form).Captured());
  host.Release(form->Handle(), L, 300, 300);
  app.ProcessMessages();
  EXPECT_FALSE(Window(form).Captured());
  host.Press(form->Handle(), R, 10, 10);
  app.ProcessMessages();
  EXPECT_FALSE(Window(form).Captured()) << "other buttons do not capture";
}

TEST_F(PointerState, ADragTakesTheReleaseSoNoClickFollowsAndNothingStaysCaptured) {
  TForm* form = NewForm();
  TImage* title = form->CreateControl<TImage>();
  title->SetBounds(0, 0, 50, 20);
  TImage* other = form->CreateControl<TImage>();
  other->SetBounds(100, 0, 50, 20);
  int clicks = 0;
  title->OnMouseDown = [form](TObject*, TMouseButton, TShiftState, int, int) {
    form->ReleaseCapture();
    form->SystemCommand(TForm::kScDragMove);
  };
  title->OnClick = [&clicks](TObject*) { ++clicks; };
  std::vector<std::string> moves;
  other->OnMouseMove = [&moves](TObject*, TShiftState, int x, int) {
    moves.push_back(std::to_string(x));
  };
  form->Show();
  Window(form).OnDragMove = [](HeadlessNativeWindow& window) {
    window.SetBounds(40, 30, window.ClientWidth(), window.ClientHeight());
  };
  host.Press(form->Handle(), L, 10, 10);
  host.Move(form->Handle(), 110, 10);
  app.ProcessMessages();
  EXPECT_EQ(Window(form).DragMoveCount(), 1);
  EXPECT_EQ(form->Left(), 40);
  EXPECT_EQ(form->Top(), 30);
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(Window(form).Captured());
  EXPECT_EQ(moves, std::vector<std::string>{"10"}) << "moves go under the pointer again";
}

// What comes between two quick presses at one place of a form.
struct Interruption {
  const char* name;
  void (*between)(TForm& form);
};

void PrintTo(const Interruption& interruption, std::ostream* out) {
  *out << interruption.name;
}

class PressAfterAnInterruption : public ToolkitTest,
                                 public ::testing::WithParamInterface<Interruption> {};

// The form's earlier press belongs to a showing or an enabled spell that is over: the next press
// begins a click of its own.
TEST_P(PressAfterAnInterruption, IsNotTheSecondHalfOfADoubleClick) {
  TForm* form = NewForm();
  TImage* control = form->CreateControl<TImage>();
  control->SetBounds(0, 0, 50, 50);
  int clicks = 0;
  control->OnClick = [&clicks](TObject*) { ++clicks; };
  form->Show();
  host.Press(form->Handle(), L, 10, 10, 1000);
  host.Release(form->Handle(), L, 10, 10, 1050);
  app.ProcessMessages();
  GetParam().between(*form);
  host.Press(form->Handle(), L, 10, 10, 1100);
  host.Release(form->Handle(), L, 10, 10, 1150);
  app.ProcessMessages();
  EXPECT_EQ(clicks, 2);
}

INSTANTIATE_TEST_SUITE_P(Toolkit, PressAfterAnInterruption,
                         ::testing::Values(Interruption{"HiddenAndShownAgain",
                                                        [](TForm& form) {
                                                          form.Hide();
                                                          form.Show();
                                                        }},
                                           Interruption{"DisabledAndEnabledAgain",
                                                        [](TForm& form) {
                                                          form.SetEnabled(false);
                                                          form.SetEnabled(true);
                                                        }}),
                         [](const ::testing::TestParamInfo<Interruption>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
