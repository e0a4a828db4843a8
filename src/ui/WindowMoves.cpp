#include "ui/WindowMoves.h"

#include "platform/toolkit/Toolkit.h"

void DragWindow(TForm& form) {
  form.ReleaseCapture();
  form.SystemCommand(TForm::kScDragMove);
}

void ShowPressedGlyph(TImage& button, const TImageList& images, int index) {
  TBitmap glyph(images.Width(), images.Height());
  images.GetBitmap(index, glyph);
  button.Picture().Assign(glyph);
}
