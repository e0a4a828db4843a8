#pragma once

#include <optional>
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

 private:
  void CreateLayout();
  void Launch(std::string_view editionSuffix);
  void DetectThenStart(Edition edition);

  // What detection drives.
  void PaintNow() override;
  void ShowChoice(Edition edition) override;
  void ShowMessage(std::string_view text) override;

  Machine& machine_;
  LauncherStart start_;
  StartOutcome outcome_ = StartOutcome::None;
  bool messageShown_ = false;
};

// The launcher window of this run, the application's main window.
extern TLauncher* Launcher;
