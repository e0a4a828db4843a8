#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "platform/toolkit/ToolkitFixture.h"
#include "toolkit/Fixtures.h"

namespace {

constexpr TColor kGround = 0x00A000;      // the form behind the pictures
constexpr TColor kAvatarGrey = 0xEDE9EB;  // RGB 237, 233, 235
constexpr TColor kInk = 0x101010;

// 10 x 10 of grey with a 4 x 4 dark square at 3..6; its bottom-left pixel is grey.
TBitmap Sprite() {
  TBitmap sprite(10, 10, kAvatarGrey);
  for (int y = 3; y < 7; ++y) {
    for (int x = 3; x < 7; ++x) {
      sprite.SetPixel(x, y, 0xFF000000u | kInk);
    }
  }
  return sprite;
}

class Pictures : public ToolkitTest {
 protected:
  void SetUp() override {
    form = NewForm(100, 60);
    form->SetColor(kGround);
  }

  TImage* Image(int left, int top, int width, int height) {
    TImage* image = form->CreateControl<TImage>();
    image->SetBounds(left, top, width, height);
    return image;
  }

  TForm* form = nullptr;
};

struct PixelCase {
  const char* name;
  bool stretch;
  bool transparent;
  int x;
  int y;
  TColor expected;
};

void PrintTo(const PixelCase& c, std::ostream* out) {
  *out << c.name;
}

class PicturePixels : public Pictures, public ::testing::WithParamInterface<PixelCase> {};

// The sprite in a 20 x 20 image at (10, 10).
TEST_P(PicturePixels, DrawsTheSpriteAsStretchAndTransparencySay) {
  TImage* image = Image(10, 10, 20, 20);
  image->SetStretch(GetParam().stretch);
  image->SetTransparent(GetParam().transparent);
  image->Picture().Assign(Sprite());
  EXPECT_TRUE(Near(PixelOf(form, GetParam().x, GetParam().y), GetParam().expected, 8))
      << std::hex << PixelOf(form, GetParam().x, GetParam().y);
}

INSTANTIATE_TEST_SUITE_P(
    Toolkit, PicturePixels,
    ::testing::Values(
        PixelCase{"NaturalSizeAtTheTopLeft", false, false, 10 + 4, 10 + 4, kInk},
        PixelCase{"NaturalSizeOpaqueGround", false, false, 10 + 0, 10 + 9, kAvatarGrey},
        PixelCase{"NaturalSizeLeavesTheRestOfTheBox", false, false, 10 + 15, 10 + 15, kGround},
        PixelCase{"TransparentGroundNotDrawn", false, true, 10 + 1, 10 + 1, kGround},
        PixelCase{"TransparentKeepsOtherColours", false, true, 10 + 5, 10 + 5, kInk},
        PixelCase{"StretchScalesUp", true, false, 10 + 9, 10 + 9, kInk},
        PixelCase{"StretchCoversTheBox", true, false, 10 + 19, 10 + 19, kAvatarGrey},
        PixelCase{"StretchedTransparentGround", true, true, 10 + 2, 10 + 17, kGround},
        PixelCase{"StretchedTransparentCorner", true, true, 10 + 19, 10 + 0, kGround},
        PixelCase{"StretchedTransparentInk", true, true, 10 + 10, 10 + 10, kInk},
        PixelCase{"OutsideTheImage", true, true, 40, 40, kGround}),
    [](const ::testing::TestParamInfo<PixelCase>& param) { return std::string(param.param.name); });

TEST_F(Pictures, ShrinkingAveragesInsteadOfPickingPixels) {
  // A fine black and white checkerboard comes out grey, not black or white.
  TBitmap board(8, 8);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      board.SetPixel(x, y, ((x + y) % 2 == 0) ? 0xFF000000u : 0xFFFFFFFFu);
    }
  }
  TImage* image = Image(0, 0, 3, 3);
  image->SetStretch(true);
  image->Picture().Assign(board);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 3; ++x) {
      EXPECT_TRUE(Near(PixelOf(form, x, y), 0x808080, 40)) << x << "," << y;
    }
  }
}

TEST_F(Pictures, GrowingInterpolatesBetweenNeighbours) {
  TBitmap pair(2, 1);
  pair.SetPixel(0, 0, 0xFF000000u);
  pair.SetPixel(1, 0, 0xFFFFFFFFu);
  TImage* image = Image(0, 0, 8, 1);
  image->SetStretch(true);
  image->Picture().Assign(pair);
  int previous = -1;
  for (int x = 0; x < 8; ++x) {
    const int level = static_cast<int>(PixelOf(form, x, 0) & 0xFF);
    EXPECT_GE(level, previous) << x;
    previous = level;
  }
  EXPECT_LT(PixelOf(form, 0, 0) & 0xFF, 40u);
  EXPECT_GT(PixelOf(form, 7, 0) & 0xFF, 215u);
  const int middle = static_cast<int>(PixelOf(form, 3, 0) & 0xFF);
  EXPECT_GT(middle, 40);
  EXPECT_LT(middle, 215);
}

TEST_F(Pictures, LaterControlsCoverEarlierOnesAndHiddenOrEmptyOnesShowWhatIsBelow) {
  TImage* below = Image(0, 0, 20, 20);
  below->Picture().Assign(TBitmap(20, 20, clRed));
  TImage* above = Image(10, 10, 20, 20);
  above->Picture().Assign(TBitmap(20, 20, clBlue));
  TImage* empty = Image(0, 0, 30, 30);
  EXPECT_EQ(PixelOf(form, 5, 5), clRed);
  EXPECT_EQ(PixelOf(form, 15, 15), clBlue);
  EXPECT_EQ(PixelOf(form, 25, 5), kGround);
  above->Hide();
  EXPECT_EQ(PixelOf(form, 15, 15), clRed);
  empty->Picture().Assign(TBitmap(30, 30, clWhite));
  EXPECT_EQ(PixelOf(form, 15, 15), clWhite);
  empty->Picture().Clear();
  EXPECT_EQ(PixelOf(form, 15, 15), clRed);
}

TEST_F(Pictures, APictureLargerThanItsBoxIsCutAtTheBox) {
  TImage* image = Image(10, 10, 20, 20);
  image->Picture().Assign(TBitmap(30, 30, clRed));
  EXPECT_EQ(PixelOf(form, 29, 29), clRed);
  EXPECT_EQ(PixelOf(form, 30, 15), kGround);
  EXPECT_EQ(PixelOf(form, 15, 30), kGround);
}

TEST_F(Pictures, AJpegIsNeverDrawnTransparent) {
  TJPEGImage jpeg;
  jpeg.LoadFromBytes(FixtureBytes("halves.jpg"));
  TImage* image = Image(0, 0, 8, 8);
  image->SetTransparent(true);
  image->Picture().Assign(jpeg);
  EXPECT_TRUE(Near(PixelOf(form, 0, 7), clRed, 40));
  EXPECT_TRUE(Near(PixelOf(form, 7, 0), clBlue, 40));
}

TEST_F(Pictures, TheWindowShowsWhatWasLastPaintedAfterAChange) {
  TImage* image = Image(0, 0, 10, 10);
  form->Show();
  app.ProcessMessages();
  EXPECT_EQ(Window(form).PresentedPixel(5, 5), kGround);
  image->Picture().Assign(TBitmap(10, 10, clBlue));
  app.ProcessMessages();
  EXPECT_EQ(Window(form).PresentedPixel(5, 5), clBlue);
  EXPECT_EQ(Window(form).PresentedWidth(), 100);
}

TEST_F(Pictures, AnImageListPutsItsImageAtTheBitmapsTopLeft) {
  TImageList list(16, 16);
  TBitmap close(16, 16, 0x800080);
  close.SetPixel(0, 0, 0xFFFFFF00u);
  TBitmap minimize(16, 16, 0x600060);
  minimize.SetPixel(15, 15, 0xFF00FFFFu);
  EXPECT_EQ(list.Add(close), 0);
  EXPECT_EQ(list.Add(minimize), 1);

  TBitmap pressed;
  list.GetBitmap(1, pressed);
  EXPECT_EQ(pressed.Width(), 16);
  EXPECT_EQ(pressed.Height(), 16);
  EXPECT_EQ(pressed.Color(15, 15), 0x00FFFFu);
  EXPECT_EQ(pressed.Color(0, 0), 0x600060u);

  // In an 18 x 18 button the glyph covers 16 x 16 at its top-left; the rest shows the ground.
  TImage* button = Image(50, 10, 18, 18);
  button->Picture().Assign(pressed);
  EXPECT_EQ(PixelOf(form, 50, 10), 0x600060u);
  EXPECT_EQ(PixelOf(form, 65, 25), 0x00FFFFu);
  EXPECT_EQ(PixelOf(form, 66, 10), kGround);
  EXPECT_EQ(PixelOf(form, 50, 26), kGround);

  TBitmap none;
  list.GetBitmap(2, none);
  EXPECT_EQ(none.Width(), 16);
  EXPECT_EQ(none.Color(0, 0), clWhite);
}

TEST(PictureData, DecodesEmbeddedBitmapsPngsAndJpegs) {
  TBitmap bmp;
  bmp.LoadFromBytes(FixtureBytes("corner.bmp"));
  ASSERT_EQ(bmp.Width(), 3);
  ASSERT_EQ(bmp.Height(), 2);
  EXPECT_EQ(bmp.Color(0, 0), 0xFF0000u);
  EXPECT_EQ(bmp.Color(2, 0), 0x0000FFu);
  EXPECT_EQ(bmp.Color(0, 1), kAvatarGrey) << "rows are top to bottom";
  EXPECT_FALSE(bmp.HasAlpha());

  TBitmap png;
  png.LoadFromBytes(FixtureBytes("glyph.png"));
  EXPECT_EQ(png.Width(), 16);
  EXPECT_EQ(png.Color(0, 0), ColorFromRgb(10, 220, 30));
  EXPECT_EQ(png.Color(1, 0), ColorFromRgb(200, 40, 120));

  TJPEGImage jpeg;
  jpeg.LoadFromBytes(FixtureBytes("halves.jpg"));
  EXPECT_EQ(jpeg.Width(), 8);
  EXPECT_TRUE(Near(jpeg.Pixels().Color(1, 4), clRed, 40));
  EXPECT_TRUE(Near(jpeg.Pixels().Color(6, 4), clBlue, 40));
}

TEST(PictureData, RefusesWhatItCannotDecodeAndKeepsThePreviousPicture) {
  TBitmap bmp(2, 2, clRed);
  EXPECT_THROW(bmp.LoadFromBytes(FixtureBytes("hello.txt")), EInvalidGraphic);
  EXPECT_THROW(bmp.LoadFromBytes(FixtureBytes("halves.jpg")), EInvalidGraphic);
  EXPECT_THROW(bmp.LoadFromBytes({}), EInvalidGraphic);
  EXPECT_EQ(bmp.Width(), 2);
  EXPECT_EQ(bmp.Color(1, 1), clRed);
  TJPEGImage jpeg;
  EXPECT_THROW(jpeg.LoadFromBytes(FixtureBytes("corner.bmp")), EInvalidGraphic);
  const std::span<const unsigned char> whole = FixtureBytes("halves.jpg");
  EXPECT_THROW(jpeg.LoadFromBytes(whole.first(40)), EInvalidGraphic) << "cut short";
  EXPECT_TRUE(jpeg.Empty());
}

TEST(EmbeddedFiles, GiveTheBytesOfAFileByItsName) {
  const std::span<const unsigned char> hello = FixtureBytes("hello.txt");
  EXPECT_EQ(std::string(hello.begin(), hello.end()), "hello\n");
  EXPECT_TRUE(FixtureBytes("empty.bin").empty());
  EXPECT_TRUE(FixtureBytes("missing.txt").empty());
  EXPECT_TRUE(FixtureBytes("HELLO.TXT").empty()) << "names match exactly";
}

}  // namespace
