// Where a form goes, asked of the placement rules directly with tables of screens.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/toolkit/widgets/FormPlacement.h"

namespace {

// Two screens side by side, the primary on the right, lower and smaller (listed first).
const HostScreen kRightPrimary{480, 600, 96, 800, 200};
const HostScreen kLeftSecondary{800, 1024, 96, 0, 0};

bool SameRectangle(const HostScreen& a, const HostScreen& b) {
  return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height;
}

struct HoldingCase {
  const char* name;
  int x;
  int y;
  HostScreen expected;
};

void PrintTo(const HoldingCase& c, std::ostream* out) {
  *out << c.name;
}

class ScreenHoldingPoint : public ::testing::TestWithParam<HoldingCase> {};

TEST_P(ScreenHoldingPoint, IsTheScreenUnderItOrTheNearest) {
  const HostScreen got = ScreenHolding({kRightPrimary, kLeftSecondary}, GetParam().x, GetParam().y);
  EXPECT_TRUE(SameRectangle(got, GetParam().expected))
      << "got the screen at " << got.left << "," << got.top;
}

INSTANTIATE_TEST_SUITE_P(
    Placement, ScreenHoldingPoint,
    ::testing::Values(HoldingCase{"InsideThePrimary", 900, 300, kRightPrimary},
                      HoldingCase{"InsideTheOther", 10, 10, kLeftSecondary},
                      // The primary's first column belongs to it, the column before to the other.
                      HoldingCase{"PrimarysLeftEdge", 800, 300, kRightPrimary},
                      HoldingCase{"OthersRightEdge", 799, 300, kLeftSecondary},
                      // Above the primary (y < 200) but right of the other's edge.
                      HoldingCase{"AboveThePrimary", 1000, 0, kRightPrimary},
                      // Below both: the other reaches lower.
                      HoldingCase{"BelowBoth", 790, 1100, kLeftSecondary},
                      HoldingCase{"FarRight", 5000, 400, kRightPrimary},
                      HoldingCase{"FarLeftAndUp", -3000, -3000, kLeftSecondary}),
    [](const ::testing::TestParamInfo<HoldingCase>& param) {
      return std::string(param.param.name);
    });

TEST(ScreenHolding, OfNoScreensIsAnEmptyOne) {
  const HostScreen got = ScreenHolding({}, 10, 10);
  EXPECT_EQ(got.width, 0);
  EXPECT_EQ(got.height, 0);
}

TEST(ScreenHolding, TwoScreensEquallyNearGiveTheFirstListed) {
  const HostScreen upper{100, 100, 96, 0, 0};
  const HostScreen lower{100, 100, 96, 0, 199};
  // Row 149 lies 50 rows from each.
  EXPECT_TRUE(SameRectangle(ScreenHolding({upper, lower}, 50, 149), upper));
  EXPECT_TRUE(SameRectangle(ScreenHolding({lower, upper}, 50, 149), lower));
}

// A window of 435 x 299 centred on a screen, kept reachable in its work area.
struct CentredCase {
  const char* name;
  HostScreen screen;
  int left;
  int top;
};

void PrintTo(const CentredCase& c, std::ostream* out) {
  *out << c.name;
}

class CentredOnScreen : public ::testing::TestWithParam<CentredCase> {};

TEST_P(CentredOnScreen, KeepsTheTopLeftInTheWorkArea) {
  const HostPoint got = CentredOn(GetParam().screen, 435, 299);
  EXPECT_EQ(got.x, GetParam().left);
  EXPECT_EQ(got.y, GetParam().top);
}

INSTANTIATE_TEST_SUITE_P(
    Placement, CentredOnScreen,
    ::testing::Values(
        CentredCase{"Roomy", {1024, 768, 96, 0, 0}, 294, 234},
        CentredCase{"AwayFromTheOrigin", {480, 600, 96, 800, 200}, 822, 350},
        CentredCase{"LeftOfTheOrigin", {1280, 1024, 96, -1280, -100}, -858, 262},
        CentredCase{"SmallerThanTheWindow", {320, 240, 96, 0, 0}, 0, 0},
        CentredCase{"SmallerLeftOfTheOrigin", {320, 240, 96, -320, -240}, -320, -240},
        // A panel along the top: the work area starts below it.
        CentredCase{"UnderATopPanel", {480, 320, 96, 0, 0, 0, 40, 480, 280}, 22, 40},
        // A panel along the left that the centred window would overlap.
        CentredCase{"BesideALeftPanel", {480, 600, 96, 0, 0, 60, 0, 420, 600}, 60, 150},
        // Centred on the screen it would pass the taskbar's edge: moved up to it.
        CentredCase{"AboveATaskbar", {480, 340, 96, 0, 0, 0, 0, 480, 310}, 22, 11},
        // A taskbar on the right of a narrow screen: its edge, not the screen's, bounds the
        // window (the work area's width taken for its right edge would push it to 100).
        CentredCase{"BesideARightTaskbar", {540, 600, 96, 100, 0, 100, 0, 440, 600}, 105, 150},
        // Room enough: centred on the whole screen, the taskbar notwithstanding.
        CentredCase{"RoomEnoughAboveATaskbar", {1024, 768, 96, 0, 0, 0, 0, 1024, 728}, 294, 234},
        // An empty work area is the whole screen.
        CentredCase{"EmptyWorkArea", {480, 340, 96, 0, 0, 0, 0, 0, 0}, 22, 20}),
    [](const ::testing::TestParamInfo<CentredCase>& param) {
      return std::string(param.param.name);
    });

struct FirstPlaceCase {
  const char* name;
  TPosition position;
  TWindowState state;
  FormBounds shown;
  HostPoint restored;
};

void PrintTo(const FirstPlaceCase& c, std::ostream* out) {
  *out << c.name;
}

class FirstPlaceOnScreen : public ::testing::TestWithParam<FirstPlaceCase> {};

TEST_P(FirstPlaceOnScreen, IsWhereThePositionAndStateSay) {
  const FirstPlaceCase& c = GetParam();
  const FirstPlace got = FirstPlaceOn(kRightPrimary, c.position, c.state, {30, 40}, 435, 299);
  EXPECT_EQ(got.shown.left, c.shown.left);
  EXPECT_EQ(got.shown.top, c.shown.top);
  EXPECT_EQ(got.shown.width, c.shown.width);
  EXPECT_EQ(got.shown.height, c.shown.height);
  EXPECT_EQ(got.restored.x, c.restored.x);
  EXPECT_EQ(got.restored.y, c.restored.y);
}

INSTANTIATE_TEST_SUITE_P(
    Placement, FirstPlaceOnScreen,
    ::testing::Values(
        FirstPlaceCase{"Designed", poDesigned, wsNormal, {30, 40, 435, 299}, {30, 40}},
        FirstPlaceCase{"ScreenCenter", poScreenCenter, wsNormal, {822, 350, 435, 299}, {822, 350}},
        FirstPlaceCase{
            "MainFormCenter", poMainFormCenter, wsNormal, {822, 350, 435, 299}, {822, 350}},
        // Maximized: the whole screen, and back to where it would have come up.
        FirstPlaceCase{
            "MaximizedCentred", poScreenCenter, wsMaximized, {800, 200, 480, 600}, {822, 350}},
        FirstPlaceCase{
            "MaximizedDesigned", poDesigned, wsMaximized, {800, 200, 480, 600}, {30, 40}}),
    [](const ::testing::TestParamInfo<FirstPlaceCase>& param) {
      return std::string(param.param.name);
    });

}  // namespace
