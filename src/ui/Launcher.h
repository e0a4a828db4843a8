#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "discovery/EditionDetection.h"
#include "platform/seams/Machine.h"
#include "platform/toolkit/widgets/Toolkit.h"

// Whether the installed editions were looked for in this run; set once, at the first
// activation of the launcher window.
extern bool DetectionDone;

// The main window: one choice per installed edition, its own minimize and close buttons, the
// "Salir" and "Acerca de..." labels, and credit labels that drag it.
class TLauncher : public TForm, private DetectionView {
 public:
  TLauncher(TApplication& application, Machine& machine);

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

  // What detection drives.
  void PaintNow() override;
  bool AwaitSearch(DriveSearch& search) override;
  bool MayGoOn() override;
  void ShowChoice(Edition edition) override;
  void ShowMessage(std::string_view text) override;

  Machine& machine_;
};

// The banner's count of a long search: "12.345 carpetas leídas" (Windows-1252).
std::string SearchProgressText(std::uint64_t folders);

// The launcher window of this run, the application's main window.
extern TLauncher* Launcher;
