#include "ui/Launcher.h"

#include <string>
#include <utility>
#include <vector>

#include "editions/Activation.h"
#include "ui/About.h"
#include "ui/WindowMoves.h"

bool DetectionDone = false;
TLauncher* Launcher = nullptr;

TLauncher::TLauncher(TApplication& application, Machine& machine)
    : TForm(application), machine_(machine) {
  CreateLayout();
  CreateFocusOrder();
}

void TLauncher::CreateFocusOrder() {
  // The focus look of each is the look the pointer gives it over it.
  const auto sizes = [](TLabel* label, int focused, int rest) {
    return
        [label, focused, rest](bool hasFocus) { label->Font().SetSize(hasFocus ? focused : rest); };
  };
  std::vector<TFocusStop> stops(4);
  stops[0].Control = SKLatino;
  stops[0].OnClick = [this](TObject* sender) { SKLatinoClick(sender); };
  stops[0].OnFocusLook = sizes(SKLatino, 16, 14);
  stops[1].Control = SKInter;
  stops[1].OnClick = [this](TObject* sender) { SKInterClick(sender); };
  stops[1].OnFocusLook = sizes(SKInter, 16, 14);
  stops[2].Control = Config1;
  // "Salir" acts on a release of the pointer: the key does what that release does.
  stops[2].OnClick = [this](TObject* sender) {
    BtCloseMouseUp(sender, mbLeft, TShiftState(), 0, 0);
  };
  stops[2].OnFocusLook = sizes(Config1, 10, 9);
  stops[3].Control = Acerca;
  stops[3].OnClick = [this](TObject* sender) { AcercaClick(sender); };
  stops[3].OnFocusLook = sizes(Acerca, 10, 9);
  // The choices come only after detection: at first no control has the focus.
  SetFocusStops(std::move(stops));
  OnKeyDown = [this](TObject*, unsigned short& key, TShiftState) {
    if (Detecting) {
      key = 0;
    }
  };
  OnKeyUp = OnKeyDown;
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
  // Keys are taken again when detection ends, also by a failure.
  struct DetectingScope {
    bool& flag;
    explicit DetectingScope(bool& detecting) : flag(detecting) { flag = true; }
    ~DetectingScope() { flag = false; }
    DetectingScope(const DetectingScope&) = delete;
    DetectingScope& operator=(const DetectingScope&) = delete;
  } detecting(Detecting);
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
