#include "ui/About.h"

#include "ui/Launcher.h"
#include "ui/WindowMoves.h"

TAbout* About = nullptr;

TAbout::TAbout(TApplication& application) : TForm(application) {
  CreateLayout();
}

void TAbout::BtCloseMouseDown(TObject*, TMouseButton, TShiftState, int, int) {
  // This window has no glyphs of its own: it borrows the launcher's.
  ShowPressedGlyph(*BtClose, Launcher->Images, 0);
}

void TAbout::BtCloseMouseUp(TObject*, TMouseButton, TShiftState, int, int) {
  BtClose->Picture().Clear();
  Close();
}

void TAbout::Label1MouseDown(TObject*, TMouseButton, TShiftState, int, int) {
  DragWindow(*this);
}

void TAbout::Label12MouseMove(TObject*, TShiftState, int, int) {
  Label12->Font().SetSize(10);
}

void TAbout::BSKLatinoMouseMove(TObject*, TShiftState, int, int) {
  Label12->Font().SetSize(8);
}

void TAbout::Label12Click(TObject*) {
  Close();
}
