#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/Startup.h"
#include "editions/KeyPaths.h"
#include "editions/memory/ClientIni.h"
#include "editions/memory/EditionKeys.h"
#include "platform/fonts/folder/FolderFonts.h"
#include "platform/memory/machine/MemoryMachine.h"
#include "platform/toolkit/drawing/Dpi.h"
#include "ui/About.h"
#include "ui/Launcher.h"

// Where the edition keys of the usual machine say the editions live.
inline const std::string kLatinoFolder = "C:\\Juegos\\Skarrow Latino\\";
inline const std::string kInterFolder = "C:\\Juegos\\Skarrow Inter\\";

// The program's windows on a machine held in memory, shown by the headless host on a 1024 x 768
// screen at 96 dpi unless told otherwise.
class UiTest : public ::testing::Test, protected MemoryMachine {
 protected:
  static FolderFonts& Fonts() { return ProjectFonts(); }

  // On another screen: the windows are laid out at its dpi.
  explicit UiTest(HostScreen screen = ScreenAtDpi(96)) : MemoryMachine(Fonts(), screen) {
    DetectionDone = false;
  }
  ~UiTest() override {
    app.reset();
    About = nullptr;
    Launcher = nullptr;
  }

  EditionKeys keys{hive};
  std::unique_ptr<TApplication> app;

  // Both edition keys and an active key that names the Latino edition at its version.
  void BothEditionsInstalled() {
    keys.PutEditionKey(Edition::Latino, kLatinoFolder, 427);
    keys.PutEditionKey(Edition::Internacional, kInterFolder, 400);
    keys.PutActiveKey(ProfileOf(Edition::Latino).buddyHost, 427);
  }

  // Start-up as the program does it, keeping the application for looking at afterwards; runs
  // the script.
  void Start() {
    app = std::make_unique<TApplication>(host, fonts);
    app->SetTitle("Duarelle");
    Launcher = app->CreateForm<TLauncher>(machine);
    About = app->CreateForm<TAbout>();
    app->Run();
  }

  // The messages of the message boxes shown so far, "caption|icon|text" each.
  std::vector<std::string> Boxes() const {
    std::vector<std::string> shown;
    for (const RecordedMessageBox& box : host.MessageBoxes()) {
      shown.push_back(box.caption + "|" + IconName(box.icon) + "|" + box.text);
    }
    return shown;
  }
  static std::string IconName(HostMessageIcon icon) {
    switch (icon) {
      case HostMessageIcon::Stop:
        return "stop";
      case HostMessageIcon::Information:
        return "information";
      case HostMessageIcon::Warning:
        return "warning";
      case HostMessageIcon::None:
        break;
    }
    return "none";
  }
};

// The control of `form` with that name, or null.
inline TControl* ControlNamed(const TForm& form, std::string_view name) {
  for (const auto& control : form.Controls()) {
    if (control->Name == name) {
      return control.get();
    }
  }
  return nullptr;
}

// True when every channel of two colours differs by at most `tolerance`.
inline bool NearColor(TColor a, TColor b, int tolerance) {
  for (int shift = 0; shift <= 16; shift += 8) {
    const int difference =
        static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    if (difference > tolerance || difference < -tolerance) {
      return false;
    }
  }
  return true;
}
