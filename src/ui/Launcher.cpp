#include "ui/Launcher.h"

#include <exception>
#include <string>

#include "editions/Activation.h"
#include "ui/About.h"
#include "ui/WindowMoves.h"

bool DetectionDone = false;
TLauncher* Launcher = nullptr;

TLauncher::TLauncher(TApplication& application, Machine& machine, LauncherStart start)
    : TForm(application), machine_(machine), start_(start) {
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
  if (start_.edition) {
    DetectThenStart(*start_.edition);
    return;
  }
  DetectEditions(machine_.registry, machine_.drive, machine_.profiles, *this, machine_.notes,
                 start_.searchAgain);
  Versiones->Hide();
}

void TLauncher::DetectThenStart(Edition edition) {
  // Asked for one edition: the run ends here whatever happens, a failure shown first.
  try {
    DetectEditions(machine_.registry, machine_.drive, machine_.profiles, *this, machine_.notes,
                   start_.searchAgain);
    Versiones->Hide();
    const bool found = edition == Edition::Latino ? SKLatino->Visible() : SKInter->Visible();
    if (found) {
      LaunchEdition(machine_.registry, machine_.programs, EditionSuffix(edition));
      outcome_ = StartOutcome::Started;
    } else {
      // A search that found nothing at all has said so already.
      if (!messageShown_) {
        ShowMessage(std::string("Error: No se Encontro Skarrow WC ") +
                    std::string(ProfileOf(edition).subkeyName));
      }
      outcome_ = StartOutcome::NotInstalled;
    }
  } catch (const std::exception& failure) {
    Application().ShowException(failure);
    outcome_ = StartOutcome::Failed;
  }
  Close();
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
  messageShown_ = true;
  Application().ShowMessage(std::string(text));
}
