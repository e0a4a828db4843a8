#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The system's own font source, and the one the tests draw with: on Linux the project's own
// files, so that no update of the system's fonts moves a pixel; on Windows the system's.
#ifdef _WIN32
#include "platform/win32/Win32Fonts.h"
using SystemFonts = Win32Fonts;
using DrawingFonts = Win32Fonts;
#else
#include "platform/fonts/FontconfigFonts.h"
#include "platform/fonts/folder/FolderFonts.h"
using SystemFonts = FontconfigFonts;
using DrawingFonts = FolderFonts;
#endif
#include "platform/headless/HeadlessWindowHost.h"
#include "platform/toolkit/widgets/Toolkit.h"

// An application on the headless host, at 96 dpi on a 1024 x 768 screen.
class ToolkitTest : public ::testing::Test {
 protected:
  static DrawingFonts& Fonts() {
#ifdef _WIN32
    static DrawingFonts fonts;
    return fonts;
#else
    return ProjectFonts();
#endif
  }
  static SystemFonts& OwnFonts() {
    static SystemFonts fonts;
    return fonts;
  }

  HeadlessWindowHost host;
  TApplication app{host, Fonts()};

  // A plain form of the given client size, centred at its first showing.
  TForm* NewForm(int width = 200, int height = 100) {
    TForm* form = app.CreateForm<TForm>();
    form->SetClientSize(width, height);
    form->SetPosition(poScreenCenter);
    return form;
  }

  static HeadlessNativeWindow& Window(const TForm* form) {
    return *static_cast<HeadlessNativeWindow*>(form->Handle());
  }

  // Draws the form and gives the colour of one client pixel.
  static TColor PixelOf(const TForm* form, int x, int y) {
    TBitmap frame;
    form->PaintTo(frame);
    return frame.Color(x, y);
  }
};

// True when every channel of two colours differs by at most `tolerance`.
inline bool Near(TColor a, TColor b, int tolerance) {
  for (int shift = 0; shift <= 16; shift += 8) {
    const int da = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    if (da > tolerance || da < -tolerance) {
      return false;
    }
  }
  return true;
}
