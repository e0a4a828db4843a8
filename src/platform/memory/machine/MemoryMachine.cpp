/*
 * Plays the user of a headless machine: queued steps run one per idle call of the window host, and
 * pointer events land on the middle of a control. The constructor hooks the script into the host,
 * so steps added afterwards are picked up in order. The pointer methods turn a form and a control
 * into a window and a point for the host.
 */
#include "platform/memory/machine/MemoryMachine.h"

#include <utility>

#include "platform/toolkit/drawing/Dpi.h"
#include "platform/toolkit/widgets/Control.h"
#include "platform/toolkit/widgets/Form.h"

HostScreen ScreenAtDpi(int dpi) {
  return {ScaleToDpi(1024, dpi), ScaleToDpi(768, dpi), dpi};
}

MemoryMachine::MemoryMachine(FontSource& typefaces, HostScreen screen)
    : fonts(typefaces), host(screen) {
  host.OnIdle = [this] {
    if (!steps.empty()) {
      // The step leaves the queue before it runs, so a step that makes the host idle again meets
      // the next step and not itself.
      const std::function<void()> step = std::move(steps.front());
      steps.pop_front();
      step();
    }
  };
}

Machine MemoryMachine::Through(FileSystem& drive) {
  return {hive, drive, profiles, programs, host, fonts};
}

HeadlessNativeWindow* MemoryMachine::WindowOf(const TForm* form) {
  // The cast is unchecked: the form's handle must come from a headless host.
  return form == nullptr ? nullptr : static_cast<HeadlessNativeWindow*>(form->Handle());
}

int MemoryMachine::MiddleX(const TControl* control) {
  // Integer division drops the half pixel: Left 10 and Width 25 give 22.
  return control->Left() + control->Width() / 2;
}

int MemoryMachine::MiddleY(const TControl* control) {
  return control->Top() + control->Height() / 2;
}

void MemoryMachine::Press(const TForm* form, const TControl* control, HostButton button) {
  host.Press(WindowOf(form), button, MiddleX(control), MiddleY(control));
}

void MemoryMachine::Release(const TForm* form, const TControl* control, HostButton button) {
  host.Release(WindowOf(form), button, MiddleX(control), MiddleY(control));
}

void MemoryMachine::Click(const TForm* form, const TControl* control) {
  Press(form, control);
  Release(form, control);
}

void MemoryMachine::MoveOver(const TForm* form, const TControl* control) {
  host.Move(WindowOf(form), MiddleX(control), MiddleY(control));
}
