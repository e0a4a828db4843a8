#pragma once

#include "platform/toolkit/widgets/Toolkit.h"

// Who made the program and whom it thanks. Shown only modally, from the launcher window.
class TAbout : public TForm {
 public:
  explicit TAbout(TApplication& application);

  // Controls, in creation order (bottom to top).
  TImage* Image1 = nullptr;
  TImage* Image2 = nullptr;
  TLabel* Label1 = nullptr;
  TLabel* Label2 = nullptr;
  TLabel* Label3 = nullptr;
  TLabel* Label5 = nullptr;
  TLabel* Label6 = nullptr;
  TLabel* Label7 = nullptr;
  TLabel* Label8 = nullptr;
  TLabel* Label9 = nullptr;
  TLabel* Label10 = nullptr;
  TImage* BtClose = nullptr;
  TLabel* Label11 = nullptr;
  TImage* BSKLatino = nullptr;
  TLabel* Label12 = nullptr;

  void BtCloseMouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void BtCloseMouseUp(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void Label1MouseDown(TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y);
  void Label12MouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
  void BSKLatinoMouseMove(TObject* Sender, TShiftState Shift, int X, int Y);
  void Label12Click(TObject* Sender);

 private:
  void CreateLayout();
  // The keyboard: "Salir" has the focus; Enter, Space and Escape close the window.
  void CreateFocusOrder();
};

// The About window of this run.
extern TAbout* About;
