// What the windows draw where it matters: pressed glyphs and the avatar's see-through ground.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "ui/UiFixture.h"

namespace {

class WindowPixels : public UiTest {
 protected:
  void SetUp() override { BothEditionsInstalled(); }

  static TBitmap Frame(const TForm* form) {
    TBitmap frame;
    form->PaintTo(frame);
    return frame;
  }
};

struct GlyphCase {
  const char* name;
  bool inAbout;
  const char* button;
  int glyph;
};

void PrintTo(const GlyphCase& c, std::ostream* out) {
  *out << c.name;
}

class PressedGlyph : public WindowPixels, public ::testing::WithParamInterface<GlyphCase> {};

// The glyph covers the button's top-left 16 x 16 pixels; the rest of the box shows the
// background picture as before.
TEST_P(PressedGlyph, CoversTheButtonsCornerOnly) {
  const TForm* form = nullptr;
  TBitmap before;
  TBitmap pressed;
  const auto press = [&] {
    form = GetParam().inAbout ? static_cast<const TForm*>(About) : Launcher;
    before = Frame(form);
    Press(form, ControlNamed(*form, GetParam().button), HostButton::Right);
  };
  if (GetParam().inAbout) {
    Then([this] { Click(Launcher, Launcher->Acerca); });
  }
  Then(press);
  Then([&] { pressed = Frame(form); });
  Start();

  const TControl* button = ControlNamed(*form, GetParam().button);
  TBitmap glyph;
  Launcher->Images.GetBitmap(GetParam().glyph, glyph);
  ASSERT_EQ(pressed.Width(), before.Width());
  int glyphMismatches = 0;
  int restChanges = 0;
  for (int y = 0; y < button->Height(); ++y) {
    for (int x = 0; x < button->Width(); ++x) {
      const int fx = button->Left() + x;
      const int fy = button->Top() + y;
      if (x < 16 && y < 16) {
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

INSTANTIATE_TEST_SUITE_P(Buttons, PressedGlyph,
                         ::testing::Values(GlyphCase{"LauncherMinimize", false, "BtMin", 1},
                                           GlyphCase{"LauncherClose", false, "BtClose", 0},
                                           GlyphCase{"AboutClose", true, "BtClose", 0}),
                         [](const auto& param) { return std::string(param.param.name); });

// The corners of the avatar's box are its light grey ground: the background shows there, while
// the middle is the picture.
TEST_F(WindowPixels, AvatarGroundIsSeeThrough) {
  app = std::make_unique<TApplication>(host);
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
    const int right = left + avatar->Width() - 1;
    const int bottom = top + avatar->Height() - 1;
    for (const auto& [x, y] : {std::pair{left, top}, std::pair{right, top}, std::pair{left, bottom},
                              std::pair{right, bottom}}) {
      EXPECT_TRUE(NearColor(with.Color(x, y), without.Color(x, y), 6))
          << x << "," << y << ": " << std::hex << with.Color(x, y) << " over "
          << without.Color(x, y);
      EXPECT_FALSE(NearColor(with.Color(x, y), ColorFromRgb(237, 233, 235), 6)) << x << "," << y;
    }
    int changed = 0;
    for (int y = top; y <= bottom; ++y) {
      for (int x = left; x <= right; ++x) {
        changed += !NearColor(with.Color(x, y), without.Color(x, y), 6);
      }
    }
    EXPECT_GT(changed, avatar->Width() * avatar->Height() / 4);
  }
}

}  // namespace
