#pragma once

#include <array>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "discovery/DriveSearch.h"
#include "editions/EditionProfiles.h"
#include "platform/api/ProgramTexts.h"
#include "platform/seams/Machine.h"
#include "platform/toolkit/widgets/Toolkit.h"

class DetectionPresenter;

// Whether the installed editions have been looked for in this run: set when the launcher
// window's detection begins, after its first activation. A record only; nothing waits on it.
extern bool DetectionDone;

// How this run uses the launcher window.
struct LauncherStart {
  // The detection searches drive C: even where both edition keys exist.
  bool searchAgain = false;
  // Once the editions are detected, this one is started as a click on its choice starts it,
  // and the run ends whatever the outcome, instead of offering the choices.
  std::optional<Edition> edition;
};

// How a run started for one edition ended.
enum class StartOutcome {
  None,          // no edition was asked for, or the run has not got that far
  Started,       // the edition was made current and its client started
  Failed,        // a failure was shown in the error box
  NotInstalled,  // the detection did not find the edition
  Closed,        // the window was closed before the edition could be started
};

// The main window: one choice per installed edition, its own minimize and close buttons, the
// "Salir" and "Acerca de..." labels, and credit labels that drag it.
class TLauncher : public TForm {
 public:
  // `searchAhead`: the drive search that the start-up began, for the detection to take where it
  // needs one (none: the detection starts its own).
  TLauncher(TApplication& application, Machine& machine, LauncherStart start = {},
            std::unique_ptr<DriveSearch> searchAhead = nullptr);
  ~TLauncher() override;

  StartOutcome Outcome() const { return outcome_; }

  // Controls, in creation order (bottom to top); the names are the form's own.
  TImage* Image1 = nullptr;   // the background picture; moving over it resets the hover looks
  TLabel* Label1 = nullptr;   // the title, which drags the window
  TImage* BtMin = nullptr;    // the minimize glyph
  TImage* BtClose = nullptr;  // the close glyph
  TLabel* Config1 = nullptr;  // "Salir", which closes the window
  TLabel* Acerca = nullptr;   // "Acerca de...", which shows the About window
  // Each edition's choice, by its place in the editions table: a bar, and the label over it
  // (every bar is made before every label).
  std::array<TImage*, AllEditions.size()> ChoiceBars{};
  std::array<TLabel*, AllEditions.size()> ChoiceLabels{};
  TImage* BSKLatino = nullptr;  // the Latino choice's bar
  TImage* BSKInter = nullptr;   // the Internacional choice's bar
  TLabel* SKLatino = nullptr;   // the Latino choice's label
  TLabel* SKInter = nullptr;    // the Internacional choice's label
  TImage* Image2 = nullptr;     // the author's picture
  TImage* Versiones = nullptr;  // the banner shown while the editions are looked for
  TLabel* Label2 = nullptr;     // the motto, a credit that drags the window
  TLabel* Label3 = nullptr;     // the author's name, a credit that drags the window
  TLabel* Label4 = nullptr;     // the author's address, a credit that drags the window
  // Over the banner: how many folders a long search has read.
  TLabel* Progreso = nullptr;
  // Pressed glyphs: 0 close, 1 minimize.
  TImageList Images{16, 16};

  void Label1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void BtMinMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void BtMinMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void BtCloseMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void BtCloseMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void Config1MouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
  void Image1MouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
  void AcercaMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
  // The pointer over an edition's label enlarges it; over the bar around it, it is back at rest.
  void ChoiceMouseMove(Edition edition, bool overLabel);
  // A click on an edition's label or bar starts it.
  void ChoiceClick(Edition edition);
  void AcercaClick(TObject* Sender);
  void FormActivate(TObject* Sender);

  // True while the installed editions are looked for: the window's keys are not acted on then
  // (Alt+F4 is the system's close and still closes it).
  bool Detecting = false;

 private:
  void CreateLayout();
  // Each edition's bar, then each edition's label, from the layout's choices.
  void CreateChoices();
  // The keyboard: the choices, "Salir" and "Acerca de..." in that order.
  void CreateFocusOrder();
  // Detection has ended, by `failure` where one ended it.
  void DetectionEnded(std::exception_ptr failure);
  // Starts the edition the command line asked for, where detection offered it.
  void StartAsked(Edition edition);
  void ShowChoice(Edition edition);
  void ShowMessage(std::string_view text);

  Machine& machine_;
  LauncherStart start_;
  StartOutcome outcome_ = StartOutcome::None;
  bool messageShown_ = false;
  std::unique_ptr<DetectionPresenter> detection_;
};

// The launcher window of this run, the application's main window.
extern TLauncher* Launcher;
