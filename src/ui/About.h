#pragma once

#include "platform/toolkit/widgets/Toolkit.h"

// Who made the program and whom it thanks. Shown only modally, from the launcher window.
class TAbout : public TForm {
 public:
  explicit TAbout(TApplication& application);

  // Controls, in creation order (bottom to top); the names are the form's own.
  TImage* Image1 = nullptr;     // the background picture
  TImage* Image2 = nullptr;     // the author's picture
  TLabel* Label1 = nullptr;     // the title, which drags the window
  TLabel* Label2 = nullptr;     // "Agradecimientos:", the heading of the thanks
  TLabel* Label3 = nullptr;     // a thanked web site
  TLabel* Label5 = nullptr;     // another thanked web site
  TLabel* Label6 = nullptr;     // the heading of the credits
  TLabel* Label7 = nullptr;     // the author's name
  TLabel* Label8 = nullptr;     // the author's addresses
  TLabel* Label9 = nullptr;     // a thanked place
  TLabel* Label10 = nullptr;    // the author's group
  TImage* BtClose = nullptr;    // the close glyph
  TLabel* Label11 = nullptr;    // the thanks to the game's maker
  TImage* BSKLatino = nullptr;  // the bar behind "Salir" (the launcher's choice bar, smaller)
  TLabel* Label12 = nullptr;    // "Salir", which closes the window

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
