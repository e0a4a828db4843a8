#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/seams/Accessibility.h"

// The narrow seam between the portable toolkit and one system's windows. A host only makes and
// moves native top-level windows, shows finished pixels and reports raw input; every decision
// about controls, capture routing, clicks and activation is the toolkit's.
// Texts (titles, message box texts) are Windows-1252 bytes.

enum class HostButton { Left, Right, Middle };

enum class HostShowState { Normal, Minimized, Maximized };

struct HostPoint {
  int x = 0;
  int y = 0;
};

// One monitor: its rectangle on the desktop (the primary's need not start at 0,0), its dots
// per inch, and its work area: the part that panels and taskbars leave free (an empty one is the
// whole monitor).
struct HostScreen {
  int width = 0;
  int height = 0;
  int dpi = 96;
  int left = 0;
  int top = 0;
  int workLeft = 0;
  int workTop = 0;
  int workWidth = 0;
  int workHeight = 0;
};

// The keys the program's windows answer, by their Windows virtual-key codes (the numeric pad's
// Enter is Enter, its arrows are the arrows).
enum class HostKey : unsigned {
  Other = 0,
  Tab = 0x09,
  Enter = 0x0D,
  Escape = 0x1B,
  Space = 0x20,
  Left = 0x25,
  Up = 0x26,
  Right = 0x27,
  Down = 0x28,
  F4 = 0x73,
};

// The modifier keys held with a key, as bits of HostEvent::modifiers.
enum HostModifier : unsigned { kHostShift = 1u << 0, kHostAlt = 1u << 1 };

// One picture of a window icon, rows top to bottom, pixels 0xAARRGGBB.
struct HostIconImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
};

class NativeWindow;

struct HostWindowParams {
  std::string title;  // taskbar / task switcher label
  int left = 0;       // outer position of the borderless window on the screen
  int top = 0;
  int clientWidth = 0;
  int clientHeight = 0;
  NativeWindow* owner = nullptr;  // owner (transient-for); null for the main window
  bool modal = false;             // modal for its owner
  int dpi = 96;                   // the dots per inch the toolkit laid it out for
  std::vector<HostIconImage> icon;
};

enum class HostEventKind {
  PointerPress,    // button, x, y, timeMs
  PointerRelease,  // button, x, y, timeMs
  PointerMove,     // x, y, timeMs
  KeyPress,        // key, modifiers, timeMs: to the window that has the keyboard focus; a key
                   // held down repeats its press, never its release
  KeyRelease,      // key, modifiers, timeMs
  FocusIn,         // the window got the keyboard focus from the system
  CloseRequest,    // the system asks the window to close (taskbar close, window manager)
  Expose,          // the window's pixels must be presented again
  Restored,        // the user restored the minimized application (window is null)
  Minimized,       // the user or the system minimized the application (window is null)
  Quit,            // the quit request posted by PostQuit (window is null)
  Wake,            // a wait was ended by Wake (window is null); it carries nothing else
  NoMoreEvents,    // the host will never report anything again: every loop must end
  DpiChanged,      // dpi; x, y, width, height: the outer rectangle the system suggested,
                   // which the host has given the window already
  DefaultAction,   // x: the accessible object whose default action a screen reader asked for
};

struct HostEvent {
  HostEventKind kind = HostEventKind::NoMoreEvents;
  NativeWindow* window = nullptr;
  HostButton button = HostButton::Left;
  int x = 0;  // client coordinates of `window`, possibly outside it
  int y = 0;
  std::uint32_t timeMs = 0;  // the system's event time; wraps, compare by unsigned difference
  HostKey key = HostKey::Other;
  unsigned modifiers = 0;  // HostModifier bits
  int dpi = 0;
  int width = 0;
  int height = 0;
};

enum class HostMessageIcon { None, Stop, Information, Warning };

// What a host can do, as bits of WindowHost::Capabilities. Where one is missing the toolkit does
// without: it keeps the positions it set itself, does not wait for a restore it will never hear
// of, and draws its own message boxes.
enum HostCapability : unsigned {
  // Windows go where SetBounds puts them, and Position says where they are (after a move too).
  kHostPlacesWindows = 1u << 0,
  // A Restored event follows when the user restores the minimized application.
  kHostReportsRestore = 1u << 1,
  // ShowNativeMessageBox shows the system's own box.
  kHostNativeMessageBoxes = 1u << 2,
};

// One native top-level window. Destroying the object destroys the window.
class NativeWindow {
 public:
  virtual ~NativeWindow() = default;

  // Maps the window (without stealing focus from other applications beyond what the system does).
  virtual void Show() = 0;
  // Unmaps the window.
  virtual void Hide() = 0;
  // Moves and sizes the window: outer top-left on the screen and client size.
  virtual void SetBounds(int left, int top, int clientWidth, int clientHeight) = 0;
  // The window's current top-left on the screen (after user drags too).
  virtual HostPoint Position() const = 0;
  // Shows these pixels (0xAARRGGBB with the alpha ignored, rows top to bottom, width*height)
  // now, and keeps them to repaint on the host's own.
  virtual void Present(const std::uint32_t* pixels, int width, int height) = 0;
  // Lets the window take pointer and focus input, or drops it (owner of a modal window).
  virtual void SetInputEnabled(bool enabled) = 0;
  // Gives the window the keyboard focus and brings it to the front.
  virtual void Focus() = 0;
  // Sends every pointer event to this window until ReleasePointer (the toolkit's left press).
  virtual void CapturePointer() = 0;
  // Ends this window's pointer capture, and any grab the system holds for a press.
  virtual void ReleasePointer() = 0;
  // Runs the system's interactive window move for the button held now; returns when the move
  // has ended. The release that ends the move is not reported as an event.
  virtual void DragMove() = 0;

  // The window's accessible tree, kept by the toolkit; null once the window's form is going.
  // A host without an accessibility interface ignores it.
  virtual void SetAccessible(AccessibleWindow* /*tree*/) {}
  // True while a screen reader may be listening: only then does the toolkit compare the tree
  // with what it announced and report the changes.
  virtual bool AccessibilityActive() const { return false; }
  // What changed in the tree since the last report, for the system's accessibility events.
  virtual void AccessibleChanged(const std::vector<AccessibleEvent>& /*events*/) {}
};

class WindowHost {
 public:
  virtual ~WindowHost() = default;

  // The HostCapability bits of what this host does.
  virtual unsigned Capabilities() const = 0;

  // Creates a native borderless top-level window, hidden.
  virtual std::unique_ptr<NativeWindow> CreateNativeWindow(const HostWindowParams& params) = 0;
  // Puts the whole application on its taskbar button: its shown windows are iconified (with
  // nothing shown yet, the main window goes there at once where the system allows); a Restored
  // event follows when the user restores it. A window shown meanwhile is not held back here:
  // the toolkit holds it until the restore.
  virtual void MinimizeApplication() = 0;
  // Brings a minimized application back (its shown windows reappear where they were).
  virtual void RestoreApplication() = 0;
  // The primary screen's rectangle in pixels and its dots per inch.
  virtual HostScreen PrimaryScreen() const = 0;
  // Every screen of the desktop, the primary first.
  virtual std::vector<HostScreen> Screens() const { return {PrimaryScreen()}; }
  // Waits for the next event and returns it.
  virtual HostEvent WaitEvent() = 0;
  // Takes the next event if one is waiting already; false at once when none is.
  virtual bool PollEvent(HostEvent& event) = 0;
  // Waits at most `timeoutMs` for the next event: true with it, false when none came in that
  // time. What the host answers on its own (repaints from the kept pixels, the system's
  // liveness probes) is answered meanwhile, as during WaitEvent.
  virtual bool WaitEventFor(HostEvent& event, unsigned timeoutMs) = 0;
  // Queues a Quit event behind those already waiting.
  virtual void PostQuit() = 0;
  // Ends a wait of the program's thread, or the next one, with a Wake event. Safe from any
  // thread: it is how work finished elsewhere is brought to the program's attention. Wakes
  // asked for before one is reported may come as one.
  virtual void Wake() = 0;
  // Shows the system's own modal message box with one OK button and returns true once it was
  // closed; returns false at once when the host has none (kHostNativeMessageBoxes is not set).
  virtual bool ShowNativeMessageBox(NativeWindow* owner, const std::string& text,
                                    const std::string& caption, HostMessageIcon icon) = 0;
};
