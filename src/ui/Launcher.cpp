#include "ui/Launcher.h"

#include <chrono>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "discovery/DriveSearch.h"
#include "editions/Activation.h"
#include "ui/About.h"
#include "ui/WindowMoves.h"

bool DetectionDone = false;
TLauncher* Launcher = nullptr;

namespace {

// A search that ends within this time is never waited for with the window answering: it looks
// exactly as when nothing else ran meanwhile.
constexpr std::chrono::milliseconds kQuietSearch{50};
// The count shows once the search has run this long, and changes at most this often.
constexpr std::chrono::milliseconds kProgressAfter{1000};
constexpr std::chrono::milliseconds kProgressEvery{250};

}  // namespace

TLauncher::TLauncher(TApplication& application, Machine& machine, LauncherStart start)
    : TForm(application), machine_(machine), start_(start) {
  CreateLayout();
  CreateFocusOrder();
}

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
  if (DetectionDone) {
    return;
  }
  DetectionDone = true;
  if (!start_.edition) {
    Detect();
    return;
  }
  // Asked for one edition: the run ends here whatever happens, a failure shown first; a close
  // during the search ends it as Salir does.
  try {
    Detect();
    if (!Application().Ending()) {
      StartAsked(*start_.edition);
    }
  } catch (const std::exception& failure) {
    Application().ShowException(failure);
    outcome_ = StartOutcome::Failed;
  }
  Close();
}

void TLauncher::Detect() {
  Versiones->Show();
  // Until detection ends, whatever ends it (a failure too): keys wait and the banner is up.
  struct DetectionScope {
    TLauncher& launcher;
    explicit DetectionScope(TLauncher& detecting) : launcher(detecting) {
      launcher.Detecting = true;
    }
    ~DetectionScope() {
      launcher.Detecting = false;
      launcher.Progreso->Hide();
      launcher.Versiones->Hide();
    }
    DetectionScope(const DetectionScope&) = delete;
    DetectionScope& operator=(const DetectionScope&) = delete;
  } detection(*this);
  DetectEditions(machine_.registry, machine_.drive, machine_.profiles, *this, machine_.notes,
                 start_.searchAgain);
}

bool TLauncher::AwaitSearch(DriveSearch& search) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  if (search.WaitFor(kQuietSearch)) {
    return true;
  }
  Clock::time_point shown{};
  return Application().HandleSystemMessagesUntil([&] {
    if (search.Ended()) {
      return true;
    }
    const Clock::time_point now = Clock::now();
    if (now - start >= kProgressAfter && now - shown >= kProgressEvery) {
      shown = now;
      Progreso->SetCaption(SearchProgressText(search.FoldersRead()));
      Progreso->Show();
    }
    return false;
  });
}

bool TLauncher::MayGoOn() {
  return Application().HandleSystemMessages();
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

void TLauncher::PaintNow() {
  Repaint();
}

void TLauncher::ShowChoice(Edition edition) {
  ChoiceLabels[IndexOf(edition)]->Show();
  ChoiceBars[IndexOf(edition)]->Show();
}

void TLauncher::ShowMessage(std::string_view text) {
  messageShown_ = true;
  Application().ShowMessage(std::string(text));
}
