#pragma once

#include <deque>
#include <functional>
#include <utility>

#include "platform/headless/HeadlessWindowHost.h"
#include "platform/memory/MemoryFileSystem.h"
#include "platform/memory/MemoryHive.h"
#include "platform/memory/RecordingStarter.h"
#include "platform/rules/FileProfileReader.h"
#include "platform/seams/Machine.h"

class TControl;
class TForm;

// The usual screen of 1024 x 768 pixels at 96 dpi, or as many more as a denser screen of the
// same size has.
HostScreen ScreenAtDpi(int dpi);

// A whole machine held in memory: registry, drive C:, the INI files read from that drive, a
// starter that starts nothing, and windows without a display. Each part is set up and read back
// directly; `machine` is what the program is handed.
//
// What the user does is a script of steps: each runs when the program waits for input, and the
// run ends when the script is used up.
struct MemoryMachine {
  explicit MemoryMachine(FontSource& fonts, HostScreen screen = ScreenAtDpi(96));
  MemoryMachine(const MemoryMachine&) = delete;
  MemoryMachine& operator=(const MemoryMachine&) = delete;

  FontSource& fonts;
  HeadlessWindowHost host;
  MemoryHive hive;
  MemoryFileSystem files;
  FileProfileReader profiles{files};
  RecordingStarter programs;
  Machine machine{hive, files, profiles, programs, host, fonts};
  std::deque<std::function<void()>> steps;

  // The program's view of this machine through another drive C: that stands in front of
  // `files` (to watch or change what the search meets); INI files are still read from `files`.
  Machine Through(FileSystem& drive);

  void Then(std::function<void()> step) { steps.push_back(std::move(step)); }

  // The headless window that shows `form`, or null without a form.
  static HeadlessNativeWindow* WindowOf(const TForm* form);

  // Pointer events at the middle of a control of `form`.
  static int MiddleX(const TControl* control);
  static int MiddleY(const TControl* control);
  void Press(const TForm* form, const TControl* control, HostButton button = HostButton::Left);
  void Release(const TForm* form, const TControl* control, HostButton button = HostButton::Left);
  void Click(const TForm* form, const TControl* control);
  void MoveOver(const TForm* form, const TControl* control);
};
