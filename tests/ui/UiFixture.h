#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "app/Startup.h"
#include "editions/EditionFixture.h"
#include "platform/FileProfileReader.h"
#include "platform/Machine.h"
#include "platform/fonts/FontconfigFonts.h"
#include "platform/headless/HeadlessHost.h"
#include "platform/memory/MemoryFileSystem.h"
#include "platform/memory/RecordingStarter.h"
#include "platform/toolkit/Dpi.h"
#include "ui/About.h"
#include "ui/Launcher.h"

// The usual 1024 x 768 screen as a denser one of the same size has it.
inline HostScreen ScreenAtDpi(int dpi) {
  return {ScaleToDpi(1024, dpi), ScaleToDpi(768, dpi), dpi};
}

// Where the edition keys of the usual machine say the editions live.
inline const std::string kLatinoFolder = "C:\\Juegos\\Skarrow Latino\\";
inline const std::string kInterFolder = "C:\\Juegos\\Skarrow Inter\\";

// The program's windows on a machine held in memory, shown by the headless host on a 1024 x 768
// screen at 96 dpi unless told otherwise. What the user does is a script of steps: each runs when
// the program waits for input, and the run ends when the script is used up.
class UiTest : public ::testing::Test {
 protected:
  static FontconfigFonts& Fonts() {
    static FontconfigFonts fonts;
    return fonts;
  }

  // On another screen: the windows are laid out at its dpi.
  explicit UiTest(HostScreen screen = ScreenAtDpi(96)) : host(Fonts(), screen) {
    DetectionDone = false;
    host.OnIdle = [this] {
      if (!steps.empty()) {
        const std::function<void()> step = std::move(steps.front());
        steps.pop_front();
        step();
      }
    };
  }
  ~UiTest() override {
    app.reset();
    About = nullptr;
    Launcher = nullptr;
  }

  HeadlessHost host;
  EditionFixture keys;
  MemoryFileSystem files;
  FileProfileReader profiles{files};
  RecordingStarter programs;
  Machine machine{keys.hive, files, profiles, programs, host};
  std::unique_ptr<TApplication> app;
  std::deque<std::function<void()>> steps;

  void Then(std::function<void()> step) { steps.push_back(std::move(step)); }

  // Both edition keys and an active key that names the Latino edition at its version.
  void BothEditionsInstalled() {
    keys.PutEditionKey(Edition::Latino, kLatinoFolder, 427);
    keys.PutEditionKey(Edition::Internacional, kInterFolder, 400);
    keys.PutActiveKey(ProfileOf(Edition::Latino).buddyHost, 427);
  }

  // Start-up as the program does it, keeping the application for looking at afterwards; runs
  // the script.
  void Start() {
    app = std::make_unique<TApplication>(host);
    app->SetTitle("Duarelle");
    Launcher = app->CreateForm<TLauncher>(machine);
    About = app->CreateForm<TAbout>();
    app->Run();
  }

  static HeadlessWindow* WindowOf(const TForm* form) {
    return static_cast<HeadlessWindow*>(form->Handle());
  }

  // Pointer events at the middle of a control of `form`, or at a client point.
  static int MiddleX(const TControl* control) { return control->Left() + control->Width() / 2; }
  static int MiddleY(const TControl* control) { return control->Top() + control->Height() / 2; }
  void Press(const TForm* form, const TControl* control, HostButton button = HostButton::Left) {
    host.Press(WindowOf(form), button, MiddleX(control), MiddleY(control));
  }
  void Release(const TForm* form, const TControl* control, HostButton button = HostButton::Left) {
    host.Release(WindowOf(form), button, MiddleX(control), MiddleY(control));
  }
  void Click(const TForm* form, const TControl* control) {
    Press(form, control);
    Release(form, control);
  }
  void MoveOver(const TForm* form, const TControl* control) {
    host.Move(WindowOf(form), MiddleX(control), MiddleY(control));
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
