#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "discovery/EditionDetection.h"
#include "platform/seams/Machine.h"
#include "platform/toolkit/widgets/Toolkit.h"

// Whether the installed editions were looked for in this run; set once, at the first
// activation of the launcher window.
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
};

// The main window: one choice per installed edition, its own minimize and close buttons, the
// "Salir" and "Acerca de..." labels, and credit labels that drag it.
class TLauncher : public TForm, private DetectionView {
 public:
  TLauncher(TApplication& application, Machine& machine, LauncherStart start = {});

  StartOutcome Outcome() const { return outcome_; }

  // Controls, in creation order (bottom to top).
  TImage* Image1 = nullptr;
  TLabel* Label1 = nullptr;
  TImage* BtMin = nullptr;
  TImage* BtClose = nullptr;
  TLabel* Config1 = nullptr;
  TLabel* Acerca = nullptr;
  TImage* BSKLatino = nullptr;
  TImage* BSKInter = nullptr;
  TLabel* SKLatino = nullptr;
  TLabel* SKInter = nullptr;
  TImage* Image2 = nullptr;
  TImage* Versiones = nullptr;
  TLabel* Label2 = nullptr;
  TLabel* Label3 = nullptr;
  TLabel* Label4 = nullptr;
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
  void SKLatinoMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
  void BSKLatinoMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
  void SKInterMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
  void BSKInterMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
  void SKLatinoClick(TObject* Sender);
  void SKInterClick(TObject* Sender);
  void AcercaClick(TObject* Sender);
  void FormActivate(TObject* Sender);

  // True while the installed editions are looked for: the window's keys are not acted on then
  // (Alt+F4 is the system's close and still closes it).
  bool Detecting = false;

 private:
  void CreateLayout();
  // The keyboard: the choices, "Salir" and "Acerca de..." in that order.
  void CreateFocusOrder();
  void Launch(std::string_view editionSuffix);
  // Looks for the installed editions with the banner up.
  void Detect();
  // Starts the edition the command line asked for, where detection offered it.
  void StartAsked(Edition edition);

  // What detection drives.
  void PaintNow() override;
  bool AwaitSearch(DriveSearch& search) override;
  bool MayGoOn() override;
  void ShowChoice(Edition edition) override;
  void ShowMessage(std::string_view text) override;

  Machine& machine_;
  LauncherStart start_;
  StartOutcome outcome_ = StartOutcome::None;
  bool messageShown_ = false;
};

// The banner's count of a long search: "12.345 carpetas leídas" (Windows-1252).
std::string SearchProgressText(std::uint64_t folders);

// The launcher window of this run, the application's main window.
extern TLauncher* Launcher;
