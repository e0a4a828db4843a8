// Both windows on denser screens: every box of the layout scaled by one rule, pictures drawn
// from pictures of the size needed, and the pointer finding controls in the scaled layout.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "ui/UiFixture.h"

namespace {

class ScaledLayout : public UiTest, public ::testing::WithParamInterface<int> {
 protected:
  ScaledLayout() : UiTest(ScreenAtDpi(GetParam())) {}
  void SetUp() override { BothEditionsInstalled(); }

  // Each edge of a layout box lands at its own scaled coordinate.
  static TBounds Scaled(const TBounds& layout, int dpi) {
    return {ScaleToDpi(layout.left, dpi), ScaleToDpi(layout.top, dpi),
            ScaleToDpi(layout.left + layout.width, dpi) - ScaleToDpi(layout.left, dpi),
            ScaleToDpi(layout.top + layout.height, dpi) - ScaleToDpi(layout.top, dpi)};
  }

  static void ExpectLaidOut(const TForm& form, int width, int height, int dpi) {
    EXPECT_EQ(form.Dpi(), dpi);
    EXPECT_EQ(form.ClientWidth(), ScaleToDpi(width, dpi)) << form.Name;
    EXPECT_EQ(form.ClientHeight(), ScaleToDpi(height, dpi)) << form.Name;
    for (const auto& control : form.Controls()) {
      const TBounds expected = Scaled(control->LayoutBounds(), dpi);
      EXPECT_EQ(control->Left(), expected.left) << form.Name << "." << control->Name;
      EXPECT_EQ(control->Top(), expected.top) << form.Name << "." << control->Name;
      const auto* label = dynamic_cast<const TLabel*>(control.get());
      if (label != nullptr && label->AutoSize()) {
        continue;  // its box follows its text
      }
      EXPECT_EQ(control->Width(), expected.width) << form.Name << "." << control->Name;
      EXPECT_EQ(control->Height(), expected.height) << form.Name << "." << control->Name;
    }
  }
};

TEST_P(ScaledLayout, EveryBoxIsItsLayoutBoxScaledEdgeByEdge) {
  const int dpi = GetParam();
  Then([&] {
    ExpectLaidOut(*Launcher, 435, 299, dpi);
    ExpectLaidOut(*About, 434, 299, dpi);
    // Centred on the primary screen at its size on this screen.
    EXPECT_EQ(Launcher->Left(), (ScreenAtDpi(dpi).width - ScaleToDpi(435, dpi)) / 2);
    TBitmap frame;
    Launcher->PaintTo(frame);
    EXPECT_EQ(frame.Width(), ScaleToDpi(435, dpi));
    EXPECT_EQ(WindowOf(Launcher)->ClientWidth(), ScaleToDpi(435, dpi));
  });
  Start();
}

// The pictures are drawn from the smallest picture at least as large as they are shown.
TEST_P(ScaledLayout, PicturesComeFromOnesAtLeastAsLargeAsShown) {
  const int dpi = GetParam();
  Then([&] {
    ASSERT_EQ(Launcher->Dpi(), dpi);
    for (const TImage* image : {Launcher->Image1, Launcher->BSKLatino, Launcher->Versiones}) {
      const int width = image->ScaledWidth(image->Picture().Width());
      const int height = image->ScaledHeight(image->Picture().Height());
      const auto pixels = image->Picture().PixelsFor(width, height);
      ASSERT_NE(pixels, nullptr);
      EXPECT_GE(pixels->Width(), width) << image->Name;
      EXPECT_GE(pixels->Height(), height) << image->Name;
      // Not more than the next size up (1x, 1.5x, 2x).
      EXPECT_LT(pixels->Width(), width * 3 / 2 + 2) << image->Name;
    }
  });
  Start();
}

INSTANTIATE_TEST_SUITE_P(Ui, ScaledLayout, ::testing::Values(96, 120, 144, 192),
                         [](const ::testing::TestParamInfo<int>& param) {
                           return "Dpi" + std::to_string(param.param);
                         });

class At144Dpi : public UiTest {
 protected:
  At144Dpi() : UiTest(ScreenAtDpi(144)) {}
  void SetUp() override { BothEditionsInstalled(); }
};

// The boxes the pointer test below relies on, worked out by hand at 144 dpi (1.5 times, halves
// rounded up): the edges meet where the layout's do.
TEST_F(At144Dpi, ChoiceBoxesLandOnTheseScreenPixels) {
  struct Box {
    const char* name;
    TBounds screen;
  };
  std::vector<std::string> wrong;
  Then([&] {
    for (const Box& box :
         {Box{"BSKLatino", {35, 74, 585, 114}}, Box{"BSKInter", {35, 194, 585, 114}},
          Box{"SKLatino", {132, 114, 386, 44}}, Box{"SKInter", {140, 233, 373, 43}},
          Box{"BtMin", {570, 14, 27, 27}}, Box{"BtClose", {602, 14, 25, 27}}}) {
      const TControl* control = ControlNamed(*Launcher, box.name);
      const TBounds got{control->Left(), control->Top(), control->Width(), control->Height()};
      if (!(got == box.screen)) {
        wrong.push_back(std::string(box.name) + " at " + std::to_string(got.left) + "," +
                        std::to_string(got.top) + " " + std::to_string(got.width) + "x" +
                        std::to_string(got.height));
      }
    }
  });
  Start();
  EXPECT_EQ(wrong, std::vector<std::string>{});
}

// A point at an edge of a choice at 144 dpi, and the control that takes the pointer there.
struct EdgeCase {
  const char* name;
  int x;
  int y;
  const char* control;
};

void PrintTo(const EdgeCase& c, std::ostream* out) {
  *out << c.name;
}

class ChoiceEdgesAt144 : public At144Dpi, public ::testing::WithParamInterface<EdgeCase> {};

// What the point's control does: a move there after "Skarrow WC Latino" grew shrinks it again
// only on its bar; a click there launches the bar's or label's edition, elsewhere nothing.
TEST_P(ChoiceEdgesAt144, ThePointGoesToTheControlOfTheScaledLayout) {
  const EdgeCase& edge = GetParam();
  std::string found;
  int latinoPoints = 0;
  Then([&] {
    const TControl* control = Launcher->ControlAt(edge.x, edge.y);
    found = control == nullptr ? "none" : control->Name;
    MoveOver(Launcher, Launcher->SKLatino);
    host.Move(WindowOf(Launcher), edge.x, edge.y);
  });
  Then([&] {
    latinoPoints = Launcher->SKLatino->Font().Size();
    host.Press(WindowOf(Launcher), HostButton::Left, edge.x, edge.y);
    host.Release(WindowOf(Launcher), HostButton::Left, edge.x, edge.y);
  });
  Start();

  const std::string control = edge.control;
  EXPECT_EQ(found, control);
  EXPECT_EQ(latinoPoints, control == "BSKLatino" ? 14 : 16);
  std::vector<std::string> launched;
  if (control == "BSKLatino" || control == "SKLatino") {
    launched.push_back("\"" + kLatinoFolder + "KelLauncher.exe\"");
  } else if (control == "BSKInter" || control == "SKInter") {
    launched.push_back("\"" + kInterFolder + "KelLauncher.exe\"");
  }
  EXPECT_EQ(programs.Started(), launched);
}

INSTANTIATE_TEST_SUITE_P(Ui, ChoiceEdgesAt144,
                         ::testing::Values(EdgeCase{"LatinoBarLeftEdge", 35, 100, "BSKLatino"},
                                           EdgeCase{"LeftOfLatinoBar", 34, 100, "Image1"},
                                           EdgeCase{"LatinoBarRightEdge", 619, 100, "BSKLatino"},
                                           EdgeCase{"RightOfLatinoBar", 620, 100, "Image1"},
                                           EdgeCase{"LatinoBarTopEdge", 100, 74, "BSKLatino"},
                                           EdgeCase{"AboveLatinoBar", 100, 73, "Image1"},
                                           EdgeCase{"LatinoBarBottomEdge", 100, 187, "BSKLatino"},
                                           EdgeCase{"GapBelowLatinoBar", 100, 188, "Image1"},
                                           EdgeCase{"GapAboveInterBar", 100, 193, "Image1"},
                                           EdgeCase{"InterBarTopEdge", 100, 194, "BSKInter"},
                                           EdgeCase{"InterBarBottomEdge", 100, 307, "BSKInter"},
                                           EdgeCase{"BelowInterBar", 100, 308, "Image1"},
                                           EdgeCase{"LatinoLabelLeftEdge", 132, 130, "SKLatino"},
                                           EdgeCase{"LeftOfLatinoLabel", 131, 130, "BSKLatino"},
                                           EdgeCase{"LatinoLabelRightEdge", 517, 130, "SKLatino"},
                                           EdgeCase{"RightOfLatinoLabel", 518, 130, "BSKLatino"},
                                           EdgeCase{"LatinoLabelTopEdge", 300, 114, "SKLatino"},
                                           EdgeCase{"AboveLatinoLabel", 300, 113, "BSKLatino"},
                                           EdgeCase{"LatinoLabelBottomEdge", 300, 157, "SKLatino"},
                                           EdgeCase{"BelowLatinoLabel", 300, 158, "BSKLatino"},
                                           EdgeCase{"InterLabelLeftEdge", 140, 250, "SKInter"},
                                           EdgeCase{"LeftOfInterLabel", 139, 250, "BSKInter"}),
                         [](const ::testing::TestParamInfo<EdgeCase>& param) {
                           return std::string(param.param.name);
                         });

}  // namespace
