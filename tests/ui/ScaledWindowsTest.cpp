// Both windows on denser screens: every box of the layout scaled by one rule, pictures drawn
// from pictures of the size needed, and the pointer finding controls in the scaled layout.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "ui/UiFixture.h"

namespace {

// A control's box on the screen.
struct FormBox {
  const char* form;
  const char* control;
  TBounds screen;
};

// What one screen density gives, worked out by hand from the layout: 1.25, 1.5 or 2 times its
// numbers, each edge rounded on its own, halves up, so that edges meet where the layout's do.
struct Density {
  int dpi;
  int launcherWidth, launcherHeight, aboutWidth, aboutHeight;
  int launcherLeft;            // centred on a screen of 1024 x 768 layout pixels at this density
  std::vector<FormBox> boxes;  // at 144 dpi the choices are in the pointer test's table below
};

const Density kDensities[] = {
    {96, 435, 299, 434, 299, 294, {}},
    {120,
     544,
     374,
     543,
     374,
     368,
     {{"Launcher", "BtMin", {475, 11, 23, 23}},
      {"Launcher", "BtClose", {501, 11, 22, 23}},
      {"Launcher", "BSKInter", {29, 161, 487, 95}},
      {"Launcher", "SKInter", {116, 194, 312, 36}},
      {"Launcher", "Image2", {410, 283, 49, 48}},
      {"Launcher", "Versiones", {116, 134, 315, 77}},
      {"About", "Image2", {390, 50, 131, 141}},
      {"About", "Label8", {100, 111, 181, 52}},
      {"About", "BtClose", {504, 11, 21, 23}},
      {"About", "BSKLatino", {370, 261, 151, 40}},
      {"About", "Label12", {396, 273, 102, 21}}}},
    {144,
     653,
     449,
     651,
     449,
     441,
     {{"Launcher", "Image2", {492, 339, 59, 59}},
      {"Launcher", "Versiones", {140, 161, 378, 93}},
      {"About", "Image2", {468, 60, 158, 170}},
      {"About", "Label8", {120, 134, 218, 61}},
      {"About", "BtClose", {605, 14, 25, 27}},
      {"About", "BSKLatino", {444, 314, 182, 48}},
      {"About", "Label12", {476, 327, 121, 26}}}},
    {192, 870, 598, 868, 598, 589, {}},
};

void PrintTo(const Density& density, std::ostream* out) {
  *out << density.dpi << " dpi";
}

std::string Described(const TControl& control) {
  return std::to_string(control.Left()) + "," + std::to_string(control.Top()) + " " +
         std::to_string(control.Width()) + "x" + std::to_string(control.Height());
}

class ScaledLayout : public UiTest, public ::testing::WithParamInterface<Density> {
 protected:
  ScaledLayout() : UiTest(ScreenAtDpi(GetParam().dpi)) {}
  void SetUp() override { BothEditionsInstalled(); }

  // At 96 dpi every box is its layout box; at 192 dpi exactly twice it, with nothing to round.
  static void ExpectEveryBoxAMultipleOfItsLayout(const TForm& form, int times) {
    for (const auto& control : form.Controls()) {
      const TBounds layout = control->LayoutBounds();
      const std::string name = form.Name + "." + control->Name;
      EXPECT_EQ(control->Left(), times * layout.left) << name;
      EXPECT_EQ(control->Top(), times * layout.top) << name;
      const auto* label = dynamic_cast<const TLabel*>(control.get());
      if (label != nullptr && label->AutoSize()) {
        continue;  // its box follows its text
      }
      EXPECT_EQ(control->Width(), times * layout.width) << name;
      EXPECT_EQ(control->Height(), times * layout.height) << name;
    }
  }
};

TEST_P(ScaledLayout, EveryBoxIsItsLayoutBoxScaledEdgeByEdge) {
  const Density& density = GetParam();
  std::vector<std::string> wrong;
  Then([&] {
    EXPECT_EQ(Launcher->Dpi(), density.dpi);
    EXPECT_EQ(About->Dpi(), density.dpi);
    EXPECT_EQ(Launcher->ClientWidth(), density.launcherWidth);
    EXPECT_EQ(Launcher->ClientHeight(), density.launcherHeight);
    EXPECT_EQ(About->ClientWidth(), density.aboutWidth);
    EXPECT_EQ(About->ClientHeight(), density.aboutHeight);
    EXPECT_EQ(Launcher->Left(), density.launcherLeft);
    TBitmap frame;
    Launcher->PaintTo(frame);
    EXPECT_EQ(frame.Width(), density.launcherWidth);
    EXPECT_EQ(WindowOf(Launcher)->ClientWidth(), density.launcherWidth);
    for (const FormBox& box : density.boxes) {
      const TForm* form = std::string_view(box.form) == "About" ? static_cast<TForm*>(About)
                                                                : static_cast<TForm*>(Launcher);
      const TControl* control = ControlNamed(*form, box.control);
      ASSERT_NE(control, nullptr) << box.form << "." << box.control;
      const TBounds got{control->Left(), control->Top(), control->Width(), control->Height()};
      if (!(got == box.screen))
        wrong.push_back(std::string(box.form) + "." + box.control + " at " + Described(*control));
    }
    if (density.dpi == 96 || density.dpi == 192) {
      ExpectEveryBoxAMultipleOfItsLayout(*Launcher, density.dpi / 96);
      ExpectEveryBoxAMultipleOfItsLayout(*About, density.dpi / 96);
    }
  });
  Start();
  EXPECT_EQ(wrong, std::vector<std::string>{});
}

// Each picture shown at this density, the size it is shown at, and the size of the picture
// it is drawn from: the smallest of 1, 1.5 and 2 times that is at least as large.
struct Shown {
  const char* image;
  int width, height;
  int pictureWidth, pictureHeight;
};

std::vector<Shown> ShownAt(int dpi) {
  switch (dpi) {
    case 96:
      return {{"Image1", 435, 299, 435, 299},
              {"BSKLatino", 390, 76, 390, 76},
              {"Versiones", 252, 62, 252, 62}};
    case 120:
      return {{"Image1", 544, 374, 653, 449},
              {"BSKLatino", 487, 95, 585, 114},
              {"Versiones", 315, 77, 378, 93}};
    case 144:
      return {{"Image1", 653, 449, 653, 449},
              {"BSKLatino", 585, 114, 585, 114},
              {"Versiones", 378, 93, 378, 93}};
    default:
      return {{"Image1", 870, 598, 870, 598},
              {"BSKLatino", 780, 152, 780, 152},
              {"Versiones", 504, 124, 504, 124}};
  }
}

TEST_P(ScaledLayout, PicturesComeFromOnesAtLeastAsLargeAsShown) {
  const int dpi = GetParam().dpi;
  Then([&] {
    for (const Shown& shown : ShownAt(dpi)) {
      SCOPED_TRACE(shown.image);
      const auto* image = dynamic_cast<const TImage*>(ControlNamed(*Launcher, shown.image));
      ASSERT_NE(image, nullptr);
      EXPECT_EQ(image->ScaledWidth(image->Picture().Width()), shown.width);
      EXPECT_EQ(image->ScaledHeight(image->Picture().Height()), shown.height);
      const auto pixels = image->Picture().PixelsFor(shown.width, shown.height);
      ASSERT_NE(pixels, nullptr);
      EXPECT_EQ(pixels->Width(), shown.pictureWidth);
      EXPECT_EQ(pixels->Height(), shown.pictureHeight);
    }
  });
  Start();
}

INSTANTIATE_TEST_SUITE_P(Ui, ScaledLayout, ::testing::ValuesIn(kDensities),
                         [](const ::testing::TestParamInfo<Density>& param) {
                           return "Dpi" + std::to_string(param.param.dpi);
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
