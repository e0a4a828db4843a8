// Where forms come up on a desktop of several screens, and what a move to a screen of another
// density does.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/toolkit/ToolkitFixture.h"
#include "platform/toolkit/drawing/Dpi.h"

namespace {

// Two screens side by side, the primary on the right, lower and smaller (listed first).
const HostScreen kRightPrimary{480, 600, 96, 800, 200};
const HostScreen kLeftSecondary{800, 1024, 96, 0, 0};

class Screens : public ToolkitTest {
 protected:
  void SetUp() override {
    host.SetScreens({kRightPrimary, kLeftSecondary});
    main = NewForm(435, 299);
    about = NewForm(434, 299);
  }

  // Shows About as its first showing with the main form's top-left at (left, top).
  void ShowAboutWithMainAt(int left, int top) {
    main->Show();
    Window(main).SetBounds(left, top, 435, 299);  // the user dragged it there
    about->Show();
  }

  TForm* main = nullptr;
  TForm* about = nullptr;
};

TEST_F(Screens, TheMainFormIsCentredOnThePrimaryScreenWithItsOrigin) {
  main->Show();
  EXPECT_EQ(main->Left(), 800 + (480 - 435) / 2);
  EXPECT_EQ(main->Top(), 200 + (600 - 299) / 2);
}

TEST_F(Screens, APrimaryScreenLeftOfTheOriginCentresAtNegativeCoordinates) {
  host.SetScreens({{1280, 1024, 96, -1280, -100}, {1024, 768, 96, 0, 0}});
  main->Show();
  EXPECT_EQ(main->Left(), -1280 + (1280 - 435) / 2);
  EXPECT_EQ(main->Top(), -100 + (1024 - 299) / 2);
}

// A window larger than the screen's work area keeps its top-left on it; one that fits is
// centred on the whole screen, as long as that leaves it inside the work area.
struct SmallScreenCase {
  const char* name;
  HostScreen screen;
  int left;
  int top;
};

void PrintTo(const SmallScreenCase& c, std::ostream* out) {
  *out << c.name;
}

class SmallScreen : public Screens, public ::testing::WithParamInterface<SmallScreenCase> {};

TEST_P(SmallScreen, KeepsTheMainFormsTopLeftReachable) {
  host.SetScreens({GetParam().screen});
  main->Show();
  EXPECT_EQ(main->Left(), GetParam().left);
  EXPECT_EQ(main->Top(), GetParam().top);
  EXPECT_EQ(Window(main).Position().x, GetParam().left) << "the window is made there";
  EXPECT_EQ(Window(main).Position().y, GetParam().top);
}

INSTANTIATE_TEST_SUITE_P(
    Toolkit, SmallScreen,
    ::testing::Values(
        SmallScreenCase{"Quarter", {320, 240, 96, 0, 0}, 0, 0},
        SmallScreenCase{"NarrowOnly", {400, 600, 96, 0, 0}, 0, (600 - 299) / 2},
        SmallScreenCase{"LeftOfTheOrigin", {320, 240, 96, -320, -240}, -320, -240},
        // A panel along the top: the work area starts below it.
        SmallScreenCase{
            "UnderATopPanel", {480, 320, 96, 0, 0, 0, 40, 480, 280}, (480 - 435) / 2, 40},
        // Fits the work area, but centring on the screen would pass the taskbar's edge.
        SmallScreenCase{
            "AboveATaskbar", {480, 340, 96, 0, 0, 0, 0, 480, 310}, (480 - 435) / 2, 310 - 299},
        // Room enough: centred on the whole screen, the taskbar notwithstanding.
        SmallScreenCase{"RoomEnough",
                        {1024, 768, 96, 0, 0, 0, 0, 1024, 728},
                        (1024 - 435) / 2,
                        (768 - 299) / 2}),
    [](const ::testing::TestParamInfo<SmallScreenCase>& param) {
      return std::string(param.param.name);
    });

TEST_F(Screens, ASecondFormOnASmallScreenKeepsItsTopLeftReachableToo) {
  host.SetScreens({kRightPrimary, {320, 240, 96, 0, 0}});
  ShowAboutWithMainAt(0, 0);
  EXPECT_EQ(about->Left(), 0);
  EXPECT_EQ(about->Top(), 0);
}

struct SecondFormCase {
  const char* name;
  int mainLeft;
  int mainTop;
  HostScreen expected;
};

void PrintTo(const SecondFormCase& c, std::ostream* out) {
  *out << c.name;
}

class SecondFormScreen : public Screens, public ::testing::WithParamInterface<SecondFormCase> {};

TEST_P(SecondFormScreen, IsCentredOnTheScreenThatHoldsTheMainFormsCentre) {
  ShowAboutWithMainAt(GetParam().mainLeft, GetParam().mainTop);
  const HostScreen& screen = GetParam().expected;
  EXPECT_EQ(about->Left(), screen.left + (screen.width - 434) / 2);
  EXPECT_EQ(about->Top(), screen.top + (screen.height - 299) / 2);
}

INSTANTIATE_TEST_SUITE_P(
    Toolkit, SecondFormScreen,
    ::testing::Values(SecondFormCase{"OnThePrimary", 822, 350, kRightPrimary},
                      SecondFormCase{"OnTheOther", 100, 100, kLeftSecondary},
                      // The centre (800, 250) lies just on the primary.
                      SecondFormCase{"CentreOnTheEdge", 800 - 217, 100, kRightPrimary},
                      SecondFormCase{"CentreJustLeftOfTheEdge", 800 - 218, 100, kLeftSecondary},
                      // Off every screen: the nearest one.
                      SecondFormCase{"BelowThePrimary", 900, 900, kRightPrimary},
                      SecondFormCase{"FarLeft", -2000, 300, kLeftSecondary}),
    [](const ::testing::TestParamInfo<SecondFormCase>& param) {
      return std::string(param.param.name);
    });

TEST_F(Screens, ASecondFormShownBeforeTheMainFormComesUpOnThePrimary) {
  about->Show();
  EXPECT_EQ(about->Left(), 800 + (480 - 434) / 2);
}

TEST_F(Screens, AFormTakesTheDensityOfTheScreenItComesUpOn) {
  host.SetScreens({kRightPrimary, {800, 1024, 144, 0, 0}});
  ShowAboutWithMainAt(100, 100);
  EXPECT_EQ(main->Dpi(), 96);
  EXPECT_EQ(about->Dpi(), 144);
  EXPECT_EQ(Window(about).Params().dpi, 144) << "the window is made for that density";
  // Centred at its size there.
  EXPECT_EQ(about->ClientWidth(), ScaleToDpi(434, 144));
  EXPECT_EQ(Window(about).ClientWidth(), about->ClientWidth());
  EXPECT_EQ(about->Left(), (800 - about->ClientWidth()) / 2);
  EXPECT_EQ(about->Top(), (1024 - about->ClientHeight()) / 2);
}

TEST_F(Screens, MaximizedFillsThePrimaryScreen) {
  app.SetStartupShowState(HostShowState::Maximized);
  app.Run();
  EXPECT_EQ(main->Left(), 800);
  EXPECT_EQ(main->Top(), 200);
  EXPECT_EQ(Window(main).ClientWidth(), 480);
  EXPECT_EQ(Window(main).ClientHeight(), 600);
}

TEST_F(Screens, AMoveToAScreenOfAnotherDensityTakesItsDpiWhereTheWindowIs) {
  main->Show();
  const int presents = Window(main).PresentCount();
  host.DpiChanged(main->Handle(), 144, 40, 50, 653, 449);
  app.ProcessMessages();
  EXPECT_EQ(main->Dpi(), 144);
  EXPECT_EQ(main->Left(), 40);
  EXPECT_EQ(main->Top(), 50);
  EXPECT_EQ(main->ClientWidth(), ScaleToDpi(435, 144));
  EXPECT_EQ(Window(main).ClientWidth(), main->ClientWidth()) << "sized by the form's layout";
  EXPECT_EQ(Window(main).ClientHeight(), main->ClientHeight());
  EXPECT_GT(Window(main).PresentCount(), presents) << "drawn again for the new density";
}

TEST_F(Screens, AWindowDraggedOnAfterTheDensityChangedStaysWhereTheDragLeftIt) {
  main->Show();
  host.DpiChanged(main->Handle(), 144, 40, 50, 653, 449);
  // The drag goes on before the program handles the change.
  Window(main).SetBounds(300, 200, 653, 449);
  app.ProcessMessages();
  EXPECT_EQ(main->Left(), 300);
  EXPECT_EQ(main->Top(), 200);
  EXPECT_EQ(main->Dpi(), 144);
}

}  // namespace
