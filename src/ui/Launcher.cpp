#include "ui/Launcher.h"

#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "editions/Activation.h"
#include "ui/About.h"
#include "ui/DetectionPresenter.h"
#include "ui/WindowMoves.h"

bool DetectionDone = false;
TLauncher* Launcher = nullptr;

TLauncher::TLauncher(TApplication& application, Machine& machine, LauncherStart start,
                     std::unique_ptr<DriveSearch> searchAhead)
    : TForm(application), machine_(machine), start_(start) {
  CreateLayout();
  CreateFocusOrder();
  detection_ = std::make_unique<DetectionPresenter>(
      machine_, start_.searchAgain,
      DetectionPresenter::Window{*this, *Versiones, *Progreso, Detecting,
                                 [this](Edition edition) { ShowChoice(edition); },
                                 [this](std::string_view text) { ShowMessage(text); }},
      [this](std::exception_ptr failure) { DetectionEnded(std::move(failure)); },
      std::move(searchAhead));
}

TLauncher::~TLauncher() = default;

void TLauncher::CreateFocusOrder() {
  // The focus look of each is the look the pointer gives it over it.
  const auto sizes = [](TLabel* label, int focused, int rest) {
    return
        [label, focused, rest](bool hasFocus) { label->Font().SetSize(hasFocus ? focused : rest); };
  };
  std::vector<TFocusStop> stops;
  stops.reserve(AllEditions.size() + 2);
  for (Edition edition : AllEditions) {
    TFocusStop& choice = stops.emplace_back();
    choice.Control = ChoiceLabels[IndexOf(edition)];
    choice.OnClick = [this, edition](TObject*) { ChoiceClick(edition); };
    choice.OnFocusLook = sizes(ChoiceLabels[IndexOf(edition)], 16, 14);
  }
  TFocusStop& salir = stops.emplace_back();
  salir.Control = Config1;
  // "Salir" acts on a release of the pointer: the key does what that release does.
  salir.OnClick = [this](TObject* sender) { BtCloseMouseUp(sender, mbLeft, TShiftState(), 0, 0); };
  salir.OnFocusLook = sizes(Config1, 10, 9);
  TFocusStop& acerca = stops.emplace_back();
  acerca.Control = Acerca;
  acerca.OnClick = [this](TObject* sender) { AcercaClick(sender); };
  acerca.OnFocusLook = sizes(Acerca, 10, 9);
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

void TLauncher::ChoiceMouseMove(Edition edition, bool overLabel) {
  ChoiceLabels[IndexOf(edition)]->Font().SetSize(overLabel ? 16 : 14);
}

void TLauncher::ChoiceClick(Edition edition) {
  // A failure leaves the window open; the application shows it.
  LaunchEdition(machine_.registry, machine_.programs, edition);
  Close();
}

void TLauncher::AcercaClick(TObject*) {
  About->ShowModal();
}

void TLauncher::FormActivate(TObject*) {
  // Later activations find it started.
  detection_->Start();
}

void TLauncher::DetectionEnded(std::exception_ptr failure) {
  if (!start_.edition) {
    if (failure) {
      std::rethrow_exception(failure);
    }
    return;
  }
  // Asked for one edition: the run ends here whatever happens, a failure shown first; a close
  // during the search ends it as Salir does, with nothing started.
  try {
    if (failure) {
      std::rethrow_exception(failure);
    }
    if (Application().Ending()) {
      outcome_ = StartOutcome::Closed;
    } else {
      StartAsked(*start_.edition);
    }
  } catch (const EAbort&) {
    // Closed while the start waited for the registry: nothing was written or started.
    outcome_ = StartOutcome::Closed;
  } catch (const std::exception& shown) {
    // A failure that comes of the edition not being installed (the client's key names it, and
    // the version check finds no key of it) is said as that, not as a failed start.
    if (detection_->NotFound(*start_.edition)) {
      StartAsked(*start_.edition);
    } else {
      Application().ShowException(shown);
      outcome_ = StartOutcome::Failed;
    }
  }
  Close();
}

void TLauncher::StartAsked(Edition edition) {
  if (ChoiceLabels[IndexOf(edition)]->Visible()) {
    LaunchEdition(machine_.registry, machine_.programs, edition);
    outcome_ = StartOutcome::Started;
    return;
  }
  // A search that found nothing at all has said so already.
  if (!messageShown_) {
    ShowMessage(EditionNotFoundText(ProfileOf(edition).subkeyName));
  }
  outcome_ = StartOutcome::NotInstalled;
}

void TLauncher::ShowChoice(Edition edition) {
  ChoiceLabels[IndexOf(edition)]->Show();
  ChoiceBars[IndexOf(edition)]->Show();
}

void TLauncher::ShowMessage(std::string_view text) {
  messageShown_ = true;
  Application().ShowMessage(std::string(text));
}
