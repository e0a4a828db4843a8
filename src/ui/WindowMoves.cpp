#include "ui/WindowMoves.h"

#include "platform/toolkit/Toolkit.h"

void DragWindow(TForm& form) {
  form.ReleaseCapture();
  form.SystemCommand(TForm::kScDragMove);
}

void ShowPressedGlyph(TImage& button, const TImageList& images, int index) {
  // The bitmap has the glyph's size on this screen, so it is shown without scaling.
  TBitmap glyph;
  images.GetBitmap(index, glyph, button.ScaledWidth(images.Width()),
                   button.ScaledHeight(images.Height()));
  button.Picture().Assign(glyph, images.Width(), images.Height());
}
