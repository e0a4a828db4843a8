// Forms on denser screens: SetDpi lays a form out again, pictures drawn at several scales give
// the sharpest they have, and a picture reduced from a larger one is area-averaged.
#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <vector>

#include "platform/toolkit/ToolkitFixture.h"
#include "platform/toolkit/drawing/Dpi.h"
#include "platform/toolkit/drawing/PictureSet.h"
#include "platform/toolkit/drawing/Scale.h"
#include "toolkit/Pictures.h"

namespace {

TEST(DpiRule, EdgesAreScaledOnTheirOwnWithHalvesAwayFromZero) {
  EXPECT_EQ(ScaleToDpi(23, 144), 35);    // 34.5
  EXPECT_EQ(ScaleToDpi(413, 144), 620);  // 619.5
  EXPECT_EQ(ScaleToDpi(2, 120), 3);      // 2.5
  EXPECT_EQ(ScaleToDpi(1, 120), 1);      // 1.25
  EXPECT_EQ(ScaleToDpi(-3, 144), -5);    // -4.5
  EXPECT_EQ(ScaleToDpi(299, 96), 299);
  // Two boxes that meet in the layout meet on the screen, whatever their sizes become.
  EXPECT_EQ(ScaleToDpi(23, 120) + ScaleExtentToDpi(23, 390, 120), ScaleToDpi(413, 120));
}

class FormDpi : public ToolkitTest {};

TEST_F(FormDpi, SetDpiLaysOutAgainResizesTheWindowAndRepaints) {
  TForm* form = NewForm(100, 60);
  TImage* image = form->CreateControl<TImage>();
  image->SetBounds(23, 9, 17, 18);
  TLabel* label = form->CreateControl<TLabel>();
  label->SetCaption("Salir");
  label->Font().SetSize(9);
  label->SetBounds(10, 30, 0, 0);  // auto-size: the box follows the text
  form->Show();
  EXPECT_EQ(form->Dpi(), 96);
  const int presents = Window(form).PresentCount();
  const int labelWidthAt96 = label->Width();
  const int labelHeightAt96 = label->Height();

  form->SetDpi(144);
  EXPECT_EQ(form->Dpi(), 144);
  EXPECT_EQ(form->ClientWidth(), 150);
  EXPECT_EQ(form->ClientHeight(), 90);
  EXPECT_EQ(Window(form).ClientWidth(), 150);
  EXPECT_EQ(Window(form).ClientHeight(), 90);
  EXPECT_GT(Window(form).PresentCount(), presents);
  EXPECT_EQ(Window(form).PresentedWidth(), 150);
  EXPECT_EQ((TBounds{image->Left(), image->Top(), image->Width(), image->Height()}),
            (TBounds{35, 14, 25, 27}));  // 34.5, 13.5, right 60, bottom 40.5
  EXPECT_EQ(image->LayoutBounds(), (TBounds{23, 9, 17, 18}));
  EXPECT_EQ(label->Left(), 15);
  EXPECT_EQ(label->Top(), 45);
  // 9 pt is 18 pixels at 144 dpi instead of 12: the text, and so the box, grow.
  EXPECT_GT(label->Width(), labelWidthAt96);
  EXPECT_GT(label->Height(), labelHeightAt96);

  form->SetDpi(96);
  EXPECT_EQ(form->ClientWidth(), 100);
  EXPECT_EQ(image->Width(), 17);
  EXPECT_EQ(label->Width(), labelWidthAt96);
  EXPECT_EQ(label->Height(), labelHeightAt96);
}

TEST_F(FormDpi, AFormTakesTheScreensDpiWhenCreated) {
  HeadlessWindowHost dense({2048, 1536, 192});
  TApplication application(dense, Fonts());
  TForm* form = application.CreateForm<TForm>();
  form->SetClientSize(435, 299);
  EXPECT_EQ(form->Dpi(), 192);
  EXPECT_EQ(form->ClientWidth(), 870);
  EXPECT_EQ(form->ClientHeight(), 598);
}

std::shared_ptr<const TPictureSet> ChoiceBar() {
  return std::make_shared<const TPictureSet>(std::vector<std::span<const unsigned char>>{
      PictureBytes("choice-bar.jpg"), PictureBytes("choice-bar@1.5x.jpg"),
      PictureBytes("choice-bar@2x.jpg")});
}

TEST(PictureSet, GivesTheSmallestPictureThatNeedsNoEnlarging) {
  const auto bar = ChoiceBar();
  EXPECT_EQ(bar->Width(), 390);
  EXPECT_EQ(bar->Height(), 76);
  EXPECT_FALSE(bar->IsBitmap());
  struct Want {
    int width, height, pixelsWide;
  };
  for (const Want want :
       {Want{390, 76, 390}, Want{121, 32, 390}, Want{488, 95, 585}, Want{585, 114, 585},
        Want{586, 114, 780}, Want{780, 152, 780}, Want{975, 190, 780}}) {
    const auto pixels = bar->PixelsFor(want.width, want.height);
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(pixels->Width(), want.pixelsWide) << want.width << "x" << want.height;
    EXPECT_EQ(pixels->Pixel(0, 0) >> 24, 0xFFu);  // a JPEG is opaque
  }
  // Pictures shown at once share their pixels.
  EXPECT_EQ(bar->PixelsFor(585, 114), bar->PixelsFor(500, 100));
}

TEST(PictureSet, RefusesFilesItCannotReadOrThatMixJpegWithBitmaps) {
  const unsigned char junk[] = {1, 2, 3, 4};
  using Files = std::vector<std::span<const unsigned char>>;
  EXPECT_THROW(TPictureSet(Files{}), EInvalidGraphic);
  EXPECT_THROW(TPictureSet(Files{std::span<const unsigned char>(junk)}), EInvalidGraphic);
  EXPECT_THROW(TPictureSet(Files{PictureBytes("choice-bar.jpg"), PictureBytes("icon-32.png")}),
               EInvalidGraphic);
}

// Columns black, white, black, ... 6 wide, reduced to 4: each target pixel covers 1.5 source
// pixels, so it is one pixel and half of the next.
TEST(ResizePicture, ReducesByAreaAveraging) {
  TBitmap stripes(6, 1);
  for (int x = 0; x < 6; ++x) {
    stripes.SetPixel(x, 0, x % 2 == 0 ? 0xFF000000u : 0xFFFFFFFFu);
  }
  const TBitmap reduced = ResizePicture(stripes, 4, 1);
  ASSERT_EQ(reduced.Width(), 4);
  const int expected[] = {85, 85, 170, 170};  // (0 + 255 / 2) / 1.5, (255 + 0 / 2) / 1.5
  for (int x = 0; x < 4; ++x) {
    EXPECT_EQ(static_cast<int>(reduced.Pixel(x, 0) & 0xFF), expected[x]) << x;
    EXPECT_EQ(reduced.Pixel(x, 0) >> 24, 0xFFu) << x;
  }
}

// A picture drawn at natural size on a denser screen comes from the larger picture, reduced
// sharply, and fills exactly the box its layout size gives there.
TEST_F(FormDpi, APictureAtNaturalSizeFillsItsScaledBox) {
  TForm* form = NewForm(435, 120);
  form->SetColor(0x00FF00);
  TImage* image = form->CreateControl<TImage>();
  image->SetBounds(23, 9, 390, 76);
  image->Picture().Assign(ChoiceBar());
  form->SetDpi(120);  // 1.25: from the 1.5x picture
  TBitmap frame;
  form->PaintTo(frame);
  const int left = ScaleToDpi(23, 120);
  const int right = ScaleToDpi(413, 120);  // exclusive
  const int top = ScaleToDpi(9, 120);
  const int bottom = ScaleToDpi(85, 120);
  const int middle = (top + bottom) / 2;
  EXPECT_NE(frame.Color(left, middle), 0x00FF00u);
  EXPECT_NE(frame.Color(right - 1, middle), 0x00FF00u);
  EXPECT_EQ(frame.Color(left - 1, middle), 0x00FF00u);
  EXPECT_EQ(frame.Color(right, middle), 0x00FF00u);
  EXPECT_EQ(frame.Color(200, bottom), 0x00FF00u);
  EXPECT_NE(frame.Color(200, bottom - 1), 0x00FF00u);
}

}  // namespace
