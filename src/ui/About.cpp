/*
 * Closes and drags the About window and gives its quit label a hover look. The constructor lays
 * out the controls first, because CreateFocusOrder hands out Label12, which is null until
 * CreateLayout sets it. Clicks, the focus stop and cancel all go through Label12Click.
 */
#include "ui/About.h"

#include "ui/Launcher.h"
#include "ui/WindowMoves.h"

TAbout* About = nullptr;

TAbout::TAbout(TApplication& application) : TForm(application) {
  CreateLayout();
  CreateFocusOrder();
}

void TAbout::CreateFocusOrder() {
  TFocusStop salir;
  salir.Control = Label12;
  salir.OnClick = [this](TObject* sender) { Label12Click(sender); };
  // The look the pointer gives it over it.
  salir.OnFocusLook = [this](bool focused) { Label12->Font().SetSize(focused ? 10 : 8); };
  SetFocusStops({salir}, 0);
  OnCancel = [this](TObject* sender) { Label12Click(sender); };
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

// The bar surrounds the label, so a pointer leaving the text moves onto it and the size returns to
// 8.
void TAbout::BSKLatinoMouseMove(TObject*, TShiftState, int, int) {
  Label12->Font().SetSize(8);
}

void TAbout::Label12Click(TObject*) {
  Close();
}
