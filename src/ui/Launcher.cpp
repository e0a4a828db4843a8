#include "ui/Launcher.h"

#include <string>

#include "editions/Activation.h"
#include "ui/About.h"
#include "ui/WindowMoves.h"

bool DetectionDone = false;
TLauncher* Launcher = nullptr;

TLauncher::TLauncher(TApplication& application, Machine& machine)
    : TForm(application), machine_(machine) {
  CreateLayout();
}

void TLauncher::Label1MouseDown(TObject*, TMouseButton, TShiftState, int, int) {
  DragWindow(*this);
}

void TLauncher::BtMinMouseDown(TObject*, TMouseButton, TShiftState, int, int) {
  ShowPressedGlyph(*BtMin, Images, 1);
}

void TLauncher::BtMinMouseUp(TObject*, TMouseButton, TShiftState, int, int) {
  BtMin->Picture().Clear();
  Application().Minimize();
}

void TLauncher::BtCloseMouseDown(TObject*, TMouseButton, TShiftState, int, int) {
  ShowPressedGlyph(*BtClose, Images, 0);
}

void TLauncher::BtCloseMouseUp(TObject*, TMouseButton, TShiftState, int, int) {
  BtClose->Picture().Clear();
  Close();
}

void TLauncher::Config1MouseMove(TObject*, TShiftState, int, int) {
  Config1->Font().SetSize(10);
}

void TLauncher::Image1MouseMove(TObject*, TShiftState, int, int) {
  Config1->Font().SetSize(9);
  Acerca->Font().SetSize(9);
}

void TLauncher::AcercaMouseMove(TObject*, TShiftState, int, int) {
  Acerca->Font().SetSize(10);
}

void TLauncher::SKLatinoMouseMove(TObject*, TShiftState, int, int) {
  SKLatino->Font().SetSize(16);
}

void TLauncher::BSKLatinoMouseMove(TObject*, TShiftState, int, int) {
  SKLatino->Font().SetSize(14);
}

void TLauncher::SKInterMouseMove(TObject*, TShiftState, int, int) {
  SKInter->Font().SetSize(16);
}

void TLauncher::BSKInterMouseMove(TObject*, TShiftState, int, int) {
  SKInter->Font().SetSize(14);
}

void TLauncher::SKLatinoClick(TObject*) {
  Launch("\\Latino");
}

void TLauncher::SKInterClick(TObject*) {
  Launch("\\Internacional");
}

void TLauncher::Launch(std::string_view editionSuffix) {
  // A failure leaves the window open; the application shows it.
  LaunchEdition(machine_.registry, machine_.programs, editionSuffix);
  Close();
}

void TLauncher::AcercaClick(TObject*) {
  About->ShowModal();
}

void TLauncher::FormActivate(TObject*) {
  if (DetectionDone) {
    return;
  }
  Versiones->Show();
  DetectionDone = true;
  DetectEditions(machine_.registry, machine_.drive, machine_.profiles, *this, machine_.notes);
  Versiones->Hide();
}

void TLauncher::PaintNow() {
  Repaint();
}

void TLauncher::ShowChoice(Edition edition) {
  if (edition == Edition::Latino) {
    SKLatino->Show();
    BSKLatino->Show();
  } else {
    SKInter->Show();
    BSKInter->Show();
  }
}

void TLauncher::ShowMessage(std::string_view text) {
  Application().ShowMessage(std::string(text));
}
