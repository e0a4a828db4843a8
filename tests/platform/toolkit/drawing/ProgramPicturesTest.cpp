#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>

#include "platform/toolkit/ToolkitFixture.h"
#include "toolkit/Pictures.h"

namespace {

struct PictureCase {
  const char* file;
  bool jpeg;
  int width;
  int height;
};

void PrintTo(const PictureCase& c, std::ostream* out) {
  *out << c.file;
}

class ProgramPicture : public ::testing::TestWithParam<PictureCase> {};

TEST_P(ProgramPicture, DecodesAtItsSize) {
  const std::span<const unsigned char> bytes = PictureBytes(GetParam().file);
  ASSERT_FALSE(bytes.empty()) << GetParam().file << " is not in assets/";
  TBitmap pixels;
  if (GetParam().jpeg) {
    TJPEGImage jpeg;
    jpeg.LoadFromBytes(bytes);
    pixels = jpeg.Pixels();
  } else {
    pixels.LoadFromBytes(bytes);
  }
  EXPECT_EQ(pixels.Width(), GetParam().width);
  EXPECT_EQ(pixels.Height(), GetParam().height);
}

INSTANTIATE_TEST_SUITE_P(
    Toolkit, ProgramPicture,
    ::testing::Values(PictureCase{"launcher-background.jpg", true, 435, 299},
                      PictureCase{"about-background.jpg", true, 435, 299},
                      PictureCase{"choice-bar.jpg", true, 390, 76},
                      PictureCase{"searching-banner.jpg", true, 252, 62},
                      PictureCase{"author-avatar.bmp", false, 248, 255},
                      PictureCase{"pressed-close.png", false, 16, 16},
                      PictureCase{"pressed-minimize.png", false, 16, 16},
                      PictureCase{"icon-32.png", false, 32, 32},
                      PictureCase{"icon-16.png", false, 16, 16},
                      // 1.5 and 2 times, halves rounded up
                      PictureCase{"launcher-background@1.5x.jpg", true, 653, 449},
                      PictureCase{"launcher-background@2x.jpg", true, 870, 598},
                      PictureCase{"about-background@1.5x.jpg", true, 653, 449},
                      PictureCase{"about-background@2x.jpg", true, 870, 598},
                      PictureCase{"choice-bar@1.5x.jpg", true, 585, 114},
                      PictureCase{"choice-bar@2x.jpg", true, 780, 152},
                      PictureCase{"searching-banner@1.5x.jpg", true, 378, 93},
                      PictureCase{"searching-banner@2x.jpg", true, 504, 124},
                      PictureCase{"pressed-close@1.5x.png", false, 24, 24},
                      PictureCase{"pressed-close@2x.png", false, 32, 32},
                      PictureCase{"pressed-minimize@1.5x.png", false, 24, 24},
                      PictureCase{"pressed-minimize@2x.png", false, 32, 32},
                      PictureCase{"icon-24.png", false, 24, 24},
                      PictureCase{"icon-48.png", false, 48, 48},
                      PictureCase{"icon-64.png", false, 64, 64}),
    [](const ::testing::TestParamInfo<PictureCase>& param) {
      std::string name;
      for (const char* c = param.param.file; *c != '\0'; ++c) {
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
      }
      return name;
    });

class AvatarOnTheLauncher : public ToolkitTest {};

// The avatar scaled to 39 x 39 with its grey ground left out shows the window below at the
// corners and the penguin in the middle.
TEST_F(AvatarOnTheLauncher, ScaledWithItsGroundTransparent) {
  TBitmap avatar;
  avatar.LoadFromBytes(PictureBytes("author-avatar.bmp"));
  ASSERT_EQ(avatar.Color(0, avatar.Height() - 1), ColorFromRgb(237, 233, 235));
  TForm* form = NewForm(80, 80);
  form->SetColor(0x00FF00);
  TImage* image = form->CreateControl<TImage>();
  image->SetBounds(20, 20, 39, 39);
  image->SetStretch(true);
  image->SetTransparent(true);
  image->Picture().Assign(avatar);
  EXPECT_EQ(PixelOf(form, 20, 58), 0x00FF00u);
  EXPECT_EQ(PixelOf(form, 20, 20), 0x00FF00u);
  int notGround = 0;
  for (int y = 30; y < 50; ++y) {
    for (int x = 30; x < 50; ++x) {
      notGround += PixelOf(form, x, y) != 0x00FF00u ? 1 : 0;
    }
  }
  EXPECT_GT(notGround, 200);
}

}  // namespace
