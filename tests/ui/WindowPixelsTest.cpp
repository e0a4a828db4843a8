// What the windows draw where it matters: pressed glyphs, the avatar's see-through ground and
// the labels' text.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>

#include "ui/UiFixture.h"

namespace {

// Each test paints a form into a bitmap in two states and compares the frames pixel by pixel, so a
// check sees what one control or one press changed. SetUp installs both editions before a body
// runs. Two tests go through Start, which creates the windows and runs the steps queued with Then;
// the avatar test creates the forms itself and paints them without running the application.
// Controls are looked up by name, and the parameter tables at each test's end supply the window,
// control and expected result.
class WindowPixels : public UiTest {
 protected:
  // The default lets tests without a screen of their own run at 96 dpi, while PressedGlyph passes
  // one per case.
  explicit WindowPixels(HostScreen screen = ScreenAtDpi(96)) : UiTest(screen) {}
  void SetUp() override { BothEditionsInstalled(); }

  static TBitmap Frame(const TForm* form) {
    TBitmap frame;
    form->PaintTo(frame);
    return frame;
  }
};

// One button in one window. `glyph` is an index into the launcher's image list, for About's button
// too, and rows that leave out `dpi` run at 96.
struct GlyphCase {
  const char* name;
  bool inAbout;
  const char* button;
  int glyph;
  int dpi = 96;
};

// GoogleTest finds this overload by argument type and prints the case's name instead of the
// struct's bytes.
void PrintTo(const GlyphCase& c, std::ostream* out) {
  *out << c.name;
}

class PressedGlyph : public WindowPixels, public ::testing::WithParamInterface<GlyphCase> {
 protected:
  // GetParam is static and set before the fixture is constructed, so it can be used while the
  // bases are still being built. At 144 dpi the screen becomes 1536 x 1152.
  PressedGlyph()
      : WindowPixels(
            {ScaleToDpi(1024, GetParam().dpi), ScaleToDpi(768, GetParam().dpi), GetParam().dpi}) {}
};

// The glyph covers the button's top-left 16 x 16 pixels (at 96 dpi; scaled as the layout's
// edges are on a denser screen, drawn from the glyph made for that size); the rest of the box
// shows the background picture as before.
TEST_P(PressedGlyph, CoversTheButtonsCornerOnly) {
  // These outlive the queued steps, which fill them by reference during Start.
  const TForm* form = nullptr;
  TBitmap before;
  TBitmap pressed;
  // The form is looked up inside the step because Launcher and About are null until Start has
  // created them.
  const auto press = [&] {
    form = GetParam().inAbout ? static_cast<const TForm*>(About) : Launcher;
    before = Frame(form);
    Press(form, ControlNamed(*form, GetParam().button), HostButton::Right);
  };
  // Steps are queued in order: About has to be opened from the launcher before its button can be
  // pressed.
  if (GetParam().inAbout) {
    Then([this] { Click(Launcher, Launcher->Acerca); });
  }
  Then(press);
  Then([&] { pressed = Frame(form); });
  Start();

  const auto* button = dynamic_cast<const TImage*>(ControlNamed(*form, GetParam().button));
  ASSERT_NE(button, nullptr);
  // 16 pixels at 96 dpi become 20 at 120, 24 at 144 and 32 at 192.
  const int size = button->ScaledWidth(16);
  EXPECT_EQ(button->ScaledHeight(16), size);
  EXPECT_EQ(size, ScaleToDpi(16, GetParam().dpi));
  TBitmap glyph;
  Launcher->Images.GetBitmap(GetParam().glyph, glyph, size, size);
  ASSERT_EQ(pressed.Width(), before.Width());
  // Mismatches are counted, so a wrong picture gives one failure with a total instead of one per
  // pixel.
  int glyphMismatches = 0;
  int restChanges = 0;
  for (int y = 0; y < button->Height(); ++y) {
    for (int x = 0; x < button->Width(); ++x) {
      // Frames are indexed in form coordinates, the glyph in the button's own.
      const int fx = button->Left() + x;
      const int fy = button->Top() + y;
      if (x < size && y < size) {
        glyphMismatches += pressed.Color(fx, fy) != glyph.Color(x, y);
      } else {
        restChanges += pressed.Color(fx, fy) != before.Color(fx, fy);
      }
    }
  }
  EXPECT_EQ(glyphMismatches, 0);
  EXPECT_EQ(restChanges, 0);
  // The glyph differs from what the background picture draws there.
  EXPECT_NE(pressed.Color(button->Left() + 8, button->Top() + 8),
            before.Color(button->Left() + 8, button->Top() + 8));
}

// The lambda turns the row's name into the test's suffix, so names must be unique and hold only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Buttons, PressedGlyph,
    ::testing::Values(GlyphCase{"LauncherMinimize", false, "BtMin", 1},
                      GlyphCase{"LauncherClose", false, "BtClose", 0},
                      GlyphCase{"AboutClose", true, "BtClose", 0},
                      GlyphCase{"LauncherMinimizeAt144", false, "BtMin", 1, 144},
                      GlyphCase{"LauncherCloseAt192", false, "BtClose", 0, 192},
                      GlyphCase{"AboutCloseAt120", true, "BtClose", 0, 120}),
    [](const auto& param) { return std::string(param.param.name); });

// The corners of the avatar's box are its light grey ground: the background shows there, while
// the middle is the picture.
TEST_F(WindowPixels, AvatarGroundIsSeeThrough) {
  app = std::make_unique<TApplication>(host, fonts);
  Launcher = app->CreateForm<TLauncher>(machine);
  About = app->CreateForm<TAbout>();
  for (TForm* form : {static_cast<TForm*>(Launcher), static_cast<TForm*>(About)}) {
    SCOPED_TRACE(form->Name);
    TControl* avatar = ControlNamed(*form, "Image2");
    ASSERT_NE(avatar, nullptr);
    const TBitmap with = Frame(form);
    avatar->Hide();
    const TBitmap without = Frame(form);
    avatar->Show();
    const int left = avatar->Left();
    const int top = avatar->Top();
    // Inclusive edges: a box at 10 that is 32 wide ends at 41.
    const int right = left + avatar->Width() - 1;
    const int bottom = top + avatar->Height() - 1;
    for (const auto& [x, y] : {std::pair{left, top}, std::pair{right, top}, std::pair{left, bottom},
                               std::pair{right, bottom}}) {
      EXPECT_TRUE(NearColor(with.Color(x, y), without.Color(x, y), 6))
          << x << "," << y << ": " << std::hex << with.Color(x, y) << " over "
          << without.Color(x, y);
      // Catches a ground that is painted after all: a red value from 231 to 243, with green and
      // blue equally near, fails.
      EXPECT_FALSE(NearColor(with.Color(x, y), ColorFromRgb(237, 233, 235), 6)) << x << "," << y;
    }
    int changed = 0;
    for (int y = top; y <= bottom; ++y) {
      for (int x = left; x <= right; ++x) {
        changed += !NearColor(with.Color(x, y), without.Color(x, y), 6);
      }
    }
    // An avatar that draws nothing would pass the corner checks, so over a quarter of its box must
    // change.
    EXPECT_GT(changed, avatar->Width() * avatar->Height() / 4);
  }
}

struct TextCase {
  const char* name;
  bool inAbout;
  const char* label;
  TColor color;
  bool centred;
};

void PrintTo(const TextCase& c, std::ostream* out) {
  *out << c.name;
}

// Has no constructor of its own, so every case runs at 96 dpi.
class LabelText : public WindowPixels, public ::testing::WithParamInterface<TextCase> {};

// A label's text, told apart from what lies below it by drawing the window with and without the
// label: it stays inside the label's box, is drawn in the label's colour, and sits at the left
// edge or in the middle of its box.
TEST_P(LabelText, IsDrawnInItsColourInsideItsBox) {
  // No step is queued, so About is painted without having been opened.
  Start();
  const TForm* form = GetParam().inAbout ? static_cast<const TForm*>(About) : Launcher;
  TControl* label = ControlNamed(*form, GetParam().label);
  ASSERT_NE(label, nullptr);
  ASSERT_TRUE(label->Visible());
  const TBitmap with = Frame(form);
  label->Hide();
  const TBitmap without = Frame(form);
  label->Show();

  // Starting values outside the frame: the first changed pixel in the box replaces both, and
  // `right` still at -1 means there was none.
  int left = with.Width();
  int right = -1;
  int outside = 0;
  int inColour = 0;
  for (int y = 0; y < with.Height(); ++y) {
    for (int x = 0; x < with.Width(); ++x) {
      if (with.Color(x, y) == without.Color(x, y)) {
        continue;
      }
      if (!label->Contains(x, y)) {
        ++outside;
        continue;
      }
      left = std::min(left, x);
      right = std::max(right, x);
      // Blended letter edges may differ from the label's colour, so one exact match is enough
      // below.
      inColour += with.Color(x, y) == GetParam().color;
    }
  }
  ASSERT_GE(right, 0) << "no text drawn";
  EXPECT_EQ(outside, 0);
  EXPECT_GT(inColour, 0);
  // For a box at 10, 50 wide, with text from 20 to 48, the gaps are 10 and 11, which passes as
  // centred.
  const int leftGap = left - label->Left();
  const int rightGap = label->Left() + label->Width() - 1 - right;
  if (GetParam().centred) {
    EXPECT_LE(std::abs(leftGap - rightGap), 3) << leftGap << " " << rightGap;
  } else {
    EXPECT_LE(leftGap, 2);
  }
}

constexpr TColor kNavy = ColorFromRgb(0, 0, 128);
constexpr TColor kBlue = ColorFromRgb(0, 0, 255);
constexpr TColor kWhite = ColorFromRgb(255, 255, 255);

INSTANTIATE_TEST_SUITE_P(
    Windows, LabelText,
    ::testing::Values(TextCase{"LauncherTitle", false, "Label1", kWhite, false},
                      TextCase{"LauncherSalir", false, "Config1", kNavy, true},
                      TextCase{"LauncherAcerca", false, "Acerca", kNavy, true},
                      TextCase{"LatinoChoice", false, "SKLatino", kWhite, true},
                      TextCase{"InterChoice", false, "SKInter", kWhite, true},
                      TextCase{"LauncherMotto", false, "Label2", kWhite, false},
                      TextCase{"LauncherAuthor", false, "Label3", kWhite, false},
                      TextCase{"LauncherEmail", false, "Label4", kBlue, false},
                      TextCase{"AboutTitle", true, "Label1", kWhite, false},
                      TextCase{"AboutThanks", true, "Label2", kWhite, false},
                      TextCase{"AboutDesigner", true, "Label6", kWhite, false},
                      TextCase{"AboutAddresses", true, "Label8", kWhite, false},
                      TextCase{"AboutPublisher", true, "Label11", kWhite, false},
                      TextCase{"AboutSalir", true, "Label12", kWhite, true}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
