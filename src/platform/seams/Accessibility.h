#pragma once

#include <string>
#include <vector>

// What a window host shows a screen reader of one window: the toolkit keeps the window's
// accessible tree and the host answers the system's accessibility interface from it. Names are
// Windows-1252 bytes, as every text of the program.

enum class AccessibleRole {
  Window,      // a top-level window of the program
  Dialog,      // a message box
  PushButton,  // a control that does something when clicked
  StaticText,  // a text, or a picture that shows one
};

// The states of an object, as bits of AccessibleObject::states.
enum AccessibleState : unsigned {
  kAccessibleFocusable = 1u << 0,
  kAccessibleFocused = 1u << 1,
  kAccessibleInvisible = 1u << 2,   // hidden, or in a hidden window
  kAccessibleUnavailable = 1u << 3  // takes no input now (busy, or behind a modal window)
};

struct AccessibleObject {
  AccessibleRole role = AccessibleRole::StaticText;
  std::string name;
  // The box in screen pixels at the window's density.
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  unsigned states = 0;
  // The name of the one default action, empty where there is none.
  std::string defaultAction;

  bool operator==(const AccessibleObject&) const = default;
};

// One window's objects: the window itself first, then its children in a fixed order (a child
// keeps its place while hidden, so an index names the same object for the window's lifetime).
using AccessibleObjects = std::vector<AccessibleObject>;

enum class AccessibleEventKind {
  Focus,        // the object got the keyboard focus
  Show,         // the object became visible
  Hide,         // the object was hidden
  NameChange,   // the object's name changed
  StateChange,  // a state other than focus and visibility changed
};

struct AccessibleEvent {
  AccessibleEventKind kind = AccessibleEventKind::Focus;
  int index = 0;  // into the window's objects; 0 is the window
  bool operator==(const AccessibleEvent&) const = default;
};

// The tree of one window, as the toolkit keeps it; a host asks it on its own thread, the
// toolkit's, while the program waits for events.
class AccessibleWindow {
 public:
  virtual AccessibleObjects Objects() const = 0;
  // Whether the object's default action would be done now (a click would be refused while the
  // program is busy). A host that is asked for the action queues a HostEventKind::DefaultAction
  // event for it and so leaves the doing to the loop.
  virtual bool CanDoDefaultAction(int index) const = 0;

 protected:
  ~AccessibleWindow() = default;
};
