#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/seams/Accessibility.h"

struct DBusConnection;
struct DBusMessage;
struct DBusMessageIter;

// The program's windows on the AT-SPI 2 accessibility bus, as a screen reader on a Linux desktop
// reads them: the bus is found through the session bus (org.a11y.Bus), the application is
// embedded in the registry's desktop, and each window's tree answers org.a11y.atspi.Accessible,
// Component, Action (buttons) and Text (objects with a text), with the tree's changes sent as
// object:state-changed:focused/showing/visible/enabled, object:property-change:accessible-name
// and object:text-changed events.
//
// Talks to the bus through libdbus directly, on the window thread: the host polls Fd() with its
// display and calls Dispatch.
class AtSpiBridge {
 public:
  // The bridge, or null where there is no session bus, no accessibility bus, or neither
  // accessibility nor a screen reader is enabled on it: then the program does without, silently.
  static std::unique_ptr<AtSpiBridge> Connect(const std::string& applicationName);
  ~AtSpiBridge();
  AtSpiBridge(const AtSpiBridge&) = delete;
  AtSpiBridge& operator=(const AtSpiBridge&) = delete;

  // The connection's descriptor, readable when messages came.
  int Fd() const;
  // Handles every message that came, and sends what waits to be sent.
  void Dispatch();

  // A window's tree; `act` queues the default action of its object n for the loop.
  void AddWindow(const void* window, AccessibleWindow& tree, std::function<void(int)> act);
  void RemoveWindow(const void* window);
  void Announce(const void* window, const std::vector<AccessibleEvent>& events);

  // A message that came for one of the objects: true when it was answered.
  bool HandleMessage(DBusMessage* message);

 private:
  struct Window {
    int id = 0;
    AccessibleWindow* tree = nullptr;
    std::function<void(int)> act;
    AccessibleObjects announced;  // as last announced, to tell what changed
  };
  // An object: the application (window null), a window (index 0) or one of its children.
  struct Target {
    Window* window = nullptr;
    int index = 0;
  };

  AtSpiBridge(DBusConnection* bus, std::string applicationName);
  bool Embed();
  bool Resolve(const char* path, Target& target);
  std::string PathOf(const Window* window, int index) const;
  DBusMessage* Answer(DBusMessage* call, const Target& target, const AccessibleObjects& objects);
  // What one call asks of one object, worked out once for every interface's answers.
  struct Asked;
  // Each interface's calls: empty when the call is none of them, else the reply (null to refuse).
  std::optional<DBusMessage*> AnswerProperties(const Asked& asked);
  void TakeApplicationId(const Asked& asked);
  std::optional<DBusMessage*> AnswerAccessible(const Asked& asked) const;
  std::optional<DBusMessage*> AnswerAccessibleTraits(const Asked& asked) const;
  std::optional<DBusMessage*> AnswerComponent(const Asked& asked) const;
  std::optional<DBusMessage*> AnswerComponentRest(const Asked& asked) const;
  std::string HitAt(const Asked& asked, int x, int y) const;
  std::optional<DBusMessage*> AnswerAction(const Asked& asked) const;
  std::optional<DBusMessage*> AnswerText(const Asked& asked) const;
  // One property of an interface the object has, appended as a variant; false for none.
  bool AppendProperty(const Asked& asked, DBusMessageIter* iter, const char* interface,
                      const char* wanted) const;
  bool AppendAccessibleProperty(const Asked& asked, DBusMessageIter* iter,
                                const char* wanted) const;
  bool AppendApplicationProperty(DBusMessageIter* iter, const char* wanted) const;
  void AppendParent(const Asked& asked, DBusMessageIter* iter) const;
  int IndexInParent(const Asked& asked) const;
  void Emit(const Window& window, int index, const char* member, const char* detail, int one,
            int two, const std::string* text);

  DBusConnection* bus_;
  std::string name_;  // our unique name on the bus
  std::string application_;
  std::string desktopName_;  // the registry's desktop, our application's parent
  std::string desktopPath_;
  int applicationId_ = 0;
  int nextId_ = 1;
  std::map<const void*, Window> windows_;
};
