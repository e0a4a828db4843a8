#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>

#include "platform/toolkit/ToolkitFixture.h"
#include "platform/toolkit/drawing/TextEngine.h"

namespace {

struct SizeCase {
  int points;
  int dpi;
  int pixels;
};

void PrintTo(const SizeCase& c, std::ostream* out) {
  *out << c.points << " pt at " << c.dpi << " dpi";
}

class FontSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(FontSize, CharacterHeightIsPointsTimesDpiOver72RoundedHalfAway) {
  EXPECT_EQ(TFont::PointsToPixels(GetParam().points, GetParam().dpi), GetParam().pixels);
}

INSTANTIATE_TEST_SUITE_P(Toolkit, FontSize,
                         ::testing::Values(SizeCase{8, 96, 11}, SizeCase{9, 96, 12},
                                           SizeCase{10, 96, 13}, SizeCase{11, 96, 15},
                                           SizeCase{14, 96, 19}, SizeCase{16, 96, 21},
                                           SizeCase{9, 120, 15}, SizeCase{3, 108, 5},
                                           SizeCase{-3, 108, -5}, SizeCase{0, 96, 0}),
                         [](const ::testing::TestParamInfo<SizeCase>& param) {
                           const int points = param.param.points;
                           return (points < 0 ? "Minus" : "") + std::to_string(std::abs(points)) +
                                  "ptAt" + std::to_string(param.param.dpi) + "dpi";
                         });

TEST(Windows1252, MapsTheHighControlRangeAndKeepsLatin1) {
  EXPECT_EQ(TextEngine::FromWindows1252(0x41), U'A');
  EXPECT_EQ(TextEngine::FromWindows1252(0x80), U'\u20AC');
  EXPECT_EQ(TextEngine::FromWindows1252(0x85), U'\u2026');
  EXPECT_EQ(TextEngine::FromWindows1252(0x9F), U'\u0178');
  EXPECT_EQ(TextEngine::FromWindows1252(0xF1), U'\u00F1');
}

// Where a label left ink: the bounding box of pixels that differ from the ground.
struct Ink {
  int left = 1 << 20;
  int top = 1 << 20;
  int right = -1;
  int bottom = -1;
  bool Any() const { return right >= 0; }
};

constexpr TColor kGround = 0x204020;

class Labels : public ToolkitTest {
 protected:
  void SetUp() override {
    form = NewForm(300, 120);
    form->SetColor(kGround);
  }

  TLabel* Label(const std::string& caption, const char* family, int points, bool bold) {
    TLabel* label = form->CreateControl<TLabel>();
    label->SetTransparent(true);
    label->Font().SetName(family);
    label->Font().SetSize(points);
    label->Font().SetBold(bold);
    label->Font().SetColor(clWhite);
    label->SetCaption(caption);
    return label;
  }

  Ink InkIn(int left, int top, int right, int bottom) const {
    TBitmap frame;
    form->PaintTo(frame);
    Ink ink;
    for (int y = top; y < bottom; ++y) {
      for (int x = left; x < right; ++x) {
        if (frame.Color(x, y) != kGround) {
          ink.left = std::min(ink.left, x);
          ink.top = std::min(ink.top, y);
          ink.right = std::max(ink.right, x);
          ink.bottom = std::max(ink.bottom, y);
        }
      }
    }
    return ink;
  }

  TextEngine& Text() { return app.Text(); }

  TForm* form = nullptr;
};

TEST_F(Labels, AFontIsFoundForEveryFamilyTheProgramNames) {
  for (const char* family : {"Arial", "Arial Black", "MS Sans Serif"}) {
    EXPECT_TRUE(OwnFonts().FontData(family, FontSource::kRegular)) << family;
    EXPECT_TRUE(OwnFonts().FontData(family, FontSource::kBold)) << family;
  }
}

TEST_F(Labels, GlyphsAreAsTallAsTheCharacterHeight) {
  // A capital H stands about 0.7 em tall in the Arial family.
  TLabel* label = Label("H", "Arial", 14, true);
  label->SetBounds(10, 10, 0, 0);
  const Ink ink = InkIn(0, 0, 300, 120);
  ASSERT_TRUE(ink.Any());
  const int height = ink.bottom - ink.top + 1;
  EXPECT_GE(height, 12);
  EXPECT_LE(height, 15);
  // The line is taller than the character height: it adds the internal leading.
  EXPECT_GT(label->Height(), 19);
  EXPECT_LT(label->Height(), 25);
}

// Points become pixels at the dots per inch of the screen the program runs on.
TEST_F(Labels, TextFollowsTheScreensDotsPerInch) {
  HeadlessWindowHost denser({1024, 768, 144});
  TApplication application(denser, Fonts());
  TForm* dense = application.CreateForm<TForm>();
  TLabel* big = dense->CreateControl<TLabel>();
  TLabel* normal = Label("Skarrow", "Arial", 10, true);
  for (TLabel* label : {big, normal}) {
    label->Font().SetName("Arial");
    label->Font().SetSize(10);
    label->Font().SetBold(true);
    label->SetCaption("Skarrow");
  }
  // 10 pt is 13 pixels at 96 dpi and 20 at 144: the line and the text grow alike.
  EXPECT_NEAR(big->Height(), normal->Height() * 20 / 13, 2);
  EXPECT_NEAR(big->Width(), normal->Width() * 20 / 13, 3);
}

TEST_F(Labels, AHeavierFamilyDrawsMoreInk) {
  TLabel* regular = Label("Skarrow WC Launcher", "Arial", 11, false);
  regular->SetBounds(0, 0, 0, 0);
  TLabel* black = Label("Skarrow WC Launcher", "Arial Black", 11, false);
  black->SetBounds(0, 40, 0, 0);
  TBitmap frame;
  form->PaintTo(frame);
  auto inkIn = [&](int top) {
    long total = 0;
    for (int y = top; y < top + 30; ++y) {
      for (int x = 0; x < 300; ++x) {
        total += static_cast<long>(frame.Color(x, y) & 0xFF) - (kGround & 0xFF);
      }
    }
    return total;
  };
  EXPECT_GT(inkIn(40), inkIn(0) * 5 / 4);
}

TEST_F(Labels, AutoSizeFitsTheTextAndKeepsTheTopLeft) {
  TLabel* label = Label("By Velkor", "Arial", 10, true);
  label->SetBounds(178, 30, 85, 16);
  const int width = Text().TextWidth(label->Font(), 96, "By Velkor");
  EXPECT_EQ(label->Width(), width);
  EXPECT_EQ(label->Height(), Text().Metrics(label->Font(), 96).Height());
  label->Font().SetSize(16);
  EXPECT_EQ(label->Left(), 178);
  EXPECT_EQ(label->Top(), 30);
  EXPECT_GT(label->Width(), width);
  const Ink ink = InkIn(0, 0, 300, 120);
  EXPECT_GE(ink.left, 178);
  EXPECT_LE(ink.left, 181);
  EXPECT_LT(ink.right, 178 + label->Width());
}

TEST_F(Labels, AFixedBoxKeepsItsSizeAndClipsTheText) {
  TLabel* label = Label("Skarrow WC Latino", "Arial", 14, true);
  label->SetAutoSize(false);
  label->SetBounds(20, 20, 60, 29);
  label->Font().SetSize(16);
  EXPECT_EQ(label->Width(), 60);
  EXPECT_EQ(label->Height(), 29);
  const Ink ink = InkIn(0, 0, 300, 120);
  EXPECT_GE(ink.left, 20);
  EXPECT_LE(ink.right, 79);
}

TEST_F(Labels, CentredTextSitsInTheMiddleOfAFixedBox) {
  TLabel* label = Label("Salir", "Arial", 9, true);
  label->SetAutoSize(false);
  label->SetAlignment(taCenter);
  label->SetBounds(100, 20, 65, 15);
  Ink ink = InkIn(0, 0, 300, 120);
  ASSERT_TRUE(ink.Any());
  const int leftGap = ink.left - 100;
  const int rightGap = 164 - ink.right;
  EXPECT_LE(std::abs(leftGap - rightGap), 3) << leftGap << " " << rightGap;
  // Growing keeps it centred.
  label->Font().SetSize(10);
  ink = InkIn(0, 0, 300, 120);
  EXPECT_LE(std::abs((ink.left - 100) - (164 - ink.right)), 3);
}

TEST_F(Labels, LeftJustifiedTextStartsAtTheLeftEdge) {
  TLabel* label = Label("Salir", "Arial", 9, true);
  label->SetAutoSize(false);
  label->SetBounds(100, 20, 65, 15);
  const Ink ink = InkIn(0, 0, 300, 120);
  EXPECT_GE(ink.left, 100);
  EXPECT_LE(ink.left, 102);
}

TEST_F(Labels, WordWrapWithAutoSizeBreaksAtTheBlankIntoCentredLines) {
  TLabel* label = Label("Acerca de...", "Arial", 9, true);
  label->SetWordWrap(true);
  label->SetAlignment(taCenter);
  label->SetBounds(200, 40, 41, 30);
  const int line = Text().Metrics(label->Font(), 96).Height();
  EXPECT_EQ(label->Height(), 2 * line);
  EXPECT_EQ(label->Width(), Text().TextWidth(label->Font(), 96, "Acerca"));
  EXPECT_TRUE(InkIn(200, 40, 300, 40 + line).Any());
  const Ink second = InkIn(200, 40 + line, 300, 40 + 2 * line);
  ASSERT_TRUE(second.Any());
  // "de..." is narrower than "Acerca", so it is indented by centring.
  EXPECT_GT(second.left, 202);
  // Growing keeps two lines and the top-left.
  label->Font().SetSize(10);
  EXPECT_EQ(label->Left(), 200);
  EXPECT_EQ(label->Top(), 40);
  EXPECT_EQ(label->Height(), 2 * Text().Metrics(label->Font(), 96).Height());
}

TEST_F(Labels, WordWrapInAFixedBoxSetsOneLinePerFittingRun) {
  TLabel* label = Label("uno@a.com dos@b.com tres@c.com", "MS Sans Serif", 8, true);
  label->SetAutoSize(false);
  label->SetWordWrap(true);
  const int widest = Text().TextWidth(label->Font(), 96, "tres@c.com");
  label->SetBounds(10, 10, widest + 4, 60);
  const std::vector<std::string> lines =
      Text().Lines(label->Font(), 96, label->Caption(), label->Width(), true);
  EXPECT_EQ(lines, (std::vector<std::string>{"uno@a.com", "dos@b.com", "tres@c.com"}));
  const int line = Text().Metrics(label->Font(), 96).Height();
  EXPECT_TRUE(InkIn(0, 10 + 2 * line, 300, 10 + 3 * line).Any());
  EXPECT_FALSE(InkIn(0, 10 + 3 * line, 300, 120).Any());
}

TEST_F(Labels, LinesBreakOnlyAtBlanksAndAtLineBreaks) {
  TFont font;
  font.SetName("Arial");
  const int narrow = 5;
  EXPECT_EQ(Text().Lines(font, 96, "unbreakable", narrow, true),
            std::vector<std::string>{"unbreakable"});
  EXPECT_EQ(Text().Lines(font, 96, "a b", 1000, true), std::vector<std::string>{"a b"});
  EXPECT_EQ(Text().Lines(font, 96, "a b", narrow, true), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(Text().Lines(font, 96, "a b", narrow, false), std::vector<std::string>{"a b"});
  EXPECT_EQ(Text().Lines(font, 96, "one\r\ntwo", 1000, false),
            (std::vector<std::string>{"one", "two"}));
  // A CR or an LF alone breaks the line too, wrapped or not, and LF CR is one break as CR LF
  // is (found by fuzzing the layout; the breaks are those DrawText makes under Wine).
  for (const bool wrap : {false, true}) {
    EXPECT_EQ(
        Text().Lines(font, 96, "one\rtwo\nthree\n\rfour\r\rfive\n\nsix\n\r\nseven", 1000, wrap),
        (std::vector<std::string>{"one", "two", "three", "four", "", "five", "", "six", "",
                                  "seven"}));
  }
}

TEST_F(Labels, ATransparentLabelShowsWhatIsBelowAndAnOpaqueOneFillsItsBox) {
  TLabel* label = Label(".", "Arial", 9, false);
  label->SetAutoSize(false);
  label->SetBounds(10, 10, 40, 15);
  EXPECT_EQ(PixelOf(form, 45, 12), kGround);
  label->SetTransparent(false);
  label->SetColor(clNavy);
  EXPECT_EQ(PixelOf(form, 45, 12), clNavy);
}

TEST_F(Labels, TextIsAntialiasedAndTakesItsColour) {
  TLabel* label = Label("W", "Arial", 16, false);
  label->SetBounds(10, 10, 0, 0);
  label->Font().SetColor(clBlue);
  TBitmap frame;
  form->PaintTo(frame);
  bool full = false;
  bool partial = false;
  for (int y = 10; y < 10 + label->Height(); ++y) {
    for (int x = 10; x < 10 + label->Width(); ++x) {
      const TColor c = frame.Color(x, y);
      full = full || c == clBlue;
      partial = partial || (c != kGround && c != clBlue);
    }
  }
  EXPECT_TRUE(full);
  EXPECT_TRUE(partial);
}

TEST_F(Labels, TheEuroSignOfTheCodePageIsDrawn) {
  TLabel* label = Label("\x80", "Arial", 14, false);
  label->SetBounds(10, 10, 0, 0);
  EXPECT_TRUE(InkIn(0, 0, 300, 120).Any());
}

}  // namespace
