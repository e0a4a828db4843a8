// What the bridge answers for each object: the AT-SPI interfaces over one window's tree.
#include "platform/atspi/DBusLibrary.h"

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/atspi/AtSpiBridge.h"
#include "platform/atspi/AtSpiWire.h"

namespace {

bool Is(DBusMessage* call, const char* interface, const char* member) {
  return DBus().dbus_message_is_method_call(call, interface, member);
}

bool Named(const char* name, const char* wanted) {
  return std::strcmp(name, wanted) == 0;
}

// The object's interfaces, for GetInterfaces and for telling which calls it takes.
std::vector<const char*> InterfacesOf(bool application, const AccessibleObject* object) {
  if (application) {
    return {atspi::kAccessible, atspi::kApplication};
  }
  std::vector<const char*> interfaces = {atspi::kAccessible, atspi::kComponent};
  if (!object->defaultAction.empty()) {
    interfaces.push_back(atspi::kAction);
  }
  if (object->role == AccessibleRole::StaticText || object->role == AccessibleRole::PushButton) {
    interfaces.push_back(atspi::kText);
  }
  return interfaces;
}

bool Has(const std::vector<const char*>& interfaces, const char* interface) {
  for (const char* one : interfaces) {
    if (std::strcmp(one, interface) == 0) {
      return true;
    }
  }
  return false;
}

// A method return for `call`, with `out` set to append its arguments.
DBusMessage* Begin(DBusMessage* call, DBusMessageIter* out) {
  DBusMessage* reply = DBus().dbus_message_new_method_return(call);
  DBus().dbus_message_iter_init_append(reply, out);
  return reply;
}

bool StringVariant(DBusMessageIter* iter, const std::string& value) {
  DBusMessageIter variant;
  atspi::OpenVariant(iter, "s", &variant);
  atspi::AppendString(&variant, value);
  DBus().dbus_message_iter_close_container(iter, &variant);
  return true;
}

bool IntVariant(DBusMessageIter* iter, int value) {
  DBusMessageIter variant;
  atspi::OpenVariant(iter, "i", &variant);
  atspi::AppendInt(&variant, value);
  DBus().dbus_message_iter_close_container(iter, &variant);
  return true;
}

// An empty array of `signature` as the whole reply.
DBusMessage* EmptyArray(DBusMessage* call, const char* signature) {
  DBusMessageIter out;
  DBusMessage* reply = Begin(call, &out);
  DBusMessageIter none;
  DBus().dbus_message_iter_open_container(&out, DBUS_TYPE_ARRAY, signature, &none);
  DBus().dbus_message_iter_close_container(&out, &none);
  return reply;
}

// The origin of `coords`: screen pixels, or relative to the window.
void OriginOf(const AccessibleObject& window, dbus_uint32_t coords, int& x, int& y) {
  x = coords == atspi::kCoordsScreen ? 0 : window.left;
  y = coords == atspi::kCoordsScreen ? 0 : window.top;
}

}  // namespace

struct AtSpiBridge::Asked {
  DBusMessage* call;
  const Target& target;
  const AccessibleObjects& objects;
  bool application;
  const AccessibleObject* object;  // null for the application
  std::vector<const char*> interfaces;
  // The application's children are the windows; a window's, its objects after the first.
  std::vector<std::string> children;
  std::string name;
  unsigned role;
};

DBusMessage* AtSpiBridge::Answer(DBusMessage* call, const Target& target,
                                 const AccessibleObjects& objects) {
  const bool application = target.window == nullptr;
  const AccessibleObject* object = application ? nullptr : &objects[target.index];
  Asked asked{call, target, objects, application, object, InterfacesOf(application, object),
              {},   {},     0};
  if (application) {
    for (const auto& [key, window] : windows_) {
      asked.children.push_back(PathOf(&window, 0));
    }
  } else if (target.index == 0) {
    for (std::size_t index = 1; index < objects.size(); ++index) {
      asked.children.push_back(PathOf(target.window, static_cast<int>(index)));
    }
  }
  asked.name = application ? atspi::Utf8(application_) : atspi::Utf8(object->name);
  asked.role = application ? atspi::kRoleApplication : atspi::RoleOf(object->role);

  if (const auto reply = AnswerProperties(asked)) {
    return *reply;
  }
  if (const auto reply = AnswerAccessible(asked)) {
    return *reply;
  }
  if (application) {
    return nullptr;
  }
  for (const auto answer :
       {&AtSpiBridge::AnswerComponent, &AtSpiBridge::AnswerAction, &AtSpiBridge::AnswerText}) {
    if (const auto reply = (this->*answer)(asked)) {
      return *reply;
    }
  }
  return nullptr;
}

// org.freedesktop.DBus.Properties

bool AtSpiBridge::AppendProperty(const Asked& asked, DBusMessageIter* iter, const char* interface,
                                 const char* wanted) const {
  if (!Has(asked.interfaces, interface)) {
    return false;
  }
  if (Named(interface, atspi::kAccessible)) {
    return AppendAccessibleProperty(asked, iter, wanted);
  }
  if (Named(interface, atspi::kApplication)) {
    return AppendApplicationProperty(iter, wanted);
  }
  if (Named(interface, atspi::kAction)) {
    return Named(wanted, "NActions") && IntVariant(iter, 1);
  }
  if (Named(interface, atspi::kText)) {
    if (Named(wanted, "CharacterCount")) {
      return IntVariant(iter, static_cast<int>(asked.object->name.size()));
    }
    return Named(wanted, "CaretOffset") && IntVariant(iter, 0);
  }
  return false;
}

bool AtSpiBridge::AppendAccessibleProperty(const Asked& asked, DBusMessageIter* iter,
                                           const char* wanted) const {
  if (Named(wanted, "Name"))
    return StringVariant(iter, asked.name);
  if (Named(wanted, "Description"))
    return StringVariant(iter, "");
  if (Named(wanted, "Locale"))
    return StringVariant(iter, "es");
  if (Named(wanted, "AccessibleId"))
    return StringVariant(iter, "");
  if (Named(wanted, "ChildCount")) {
    return IntVariant(iter, static_cast<int>(asked.children.size()));
  }
  if (Named(wanted, "Parent")) {
    DBusMessageIter variant;
    atspi::OpenVariant(iter, "(so)", &variant);
    AppendParent(asked, &variant);
    DBus().dbus_message_iter_close_container(iter, &variant);
    return true;
  }
  return false;
}

bool AtSpiBridge::AppendApplicationProperty(DBusMessageIter* iter, const char* wanted) const {
  if (Named(wanted, "ToolkitName"))
    return StringVariant(iter, "Duarelle");
  if (Named(wanted, "Version"))
    return StringVariant(iter, "1");
  if (Named(wanted, "AtspiVersion"))
    return StringVariant(iter, "2.1");
  if (Named(wanted, "Id"))
    return IntVariant(iter, applicationId_);
  return false;
}

void AtSpiBridge::AppendParent(const Asked& asked, DBusMessageIter* iter) const {
  if (asked.application) {
    atspi::AppendRef(iter, desktopName_.empty() ? name_ : desktopName_,
                     desktopPath_.empty() ? atspi::kNullPath : desktopPath_);
  } else {
    atspi::AppendRef(
        iter, name_,
        asked.target.index == 0 ? std::string(atspi::kRootPath) : PathOf(asked.target.window, 0));
  }
}

// The registry gives the application its id; nothing else is set.
void AtSpiBridge::TakeApplicationId(const Asked& asked) {
  DBusMessage* call = asked.call;
  DBusMessageIter in;
  const char* interface = nullptr;
  const char* name = nullptr;
  if (asked.application && DBus().dbus_message_iter_init(call, &in)) {
    DBus().dbus_message_iter_get_basic(&in, &interface);
    DBus().dbus_message_iter_next(&in);
    DBus().dbus_message_iter_get_basic(&in, &name);
    DBus().dbus_message_iter_next(&in);
    DBusMessageIter variant;
    DBus().dbus_message_iter_recurse(&in, &variant);
    if (std::strcmp(name, "Id") == 0 &&
        DBus().dbus_message_iter_get_arg_type(&variant) == DBUS_TYPE_INT32) {
      dbus_int32_t id = 0;
      DBus().dbus_message_iter_get_basic(&variant, &id);
      applicationId_ = id;
    }
  }
}

std::optional<DBusMessage*> AtSpiBridge::AnswerProperties(const Asked& asked) {
  DBusMessage* call = asked.call;
  DBusMessageIter out;
  if (Is(call, atspi::kProperties, "Get")) {
    const char* interface = nullptr;
    const char* name = nullptr;
    if (!DBus().dbus_message_get_args(call, nullptr, DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING,
                                      &name, DBUS_TYPE_INVALID)) {
      return nullptr;
    }
    DBusMessage* reply = Begin(call, &out);
    if (!AppendProperty(asked, &out, interface, name)) {
      DBus().dbus_message_unref(reply);
      return DBus().dbus_message_new_error(call, DBUS_ERROR_UNKNOWN_PROPERTY, name);
    }
    return reply;
  }
  if (Is(call, atspi::kProperties, "GetAll")) {
    const char* interface = nullptr;
    if (!DBus().dbus_message_get_args(call, nullptr, DBUS_TYPE_STRING, &interface,
                                      DBUS_TYPE_INVALID)) {
      return nullptr;
    }
    DBusMessage* reply = Begin(call, &out);
    DBusMessageIter all;
    DBus().dbus_message_iter_open_container(&out, DBUS_TYPE_ARRAY, "{sv}", &all);
    for (const char* name :
         {"Name", "Description", "Parent", "ChildCount", "Locale", "AccessibleId", "ToolkitName",
          "Version", "AtspiVersion", "Id", "NActions", "CharacterCount", "CaretOffset"}) {
      // Each name belongs to one interface only.
      DBusMessageIter entry;
      DBus().dbus_message_iter_open_container(&all, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
      atspi::AppendString(&entry, name);
      if (!AppendProperty(asked, &entry, interface, name)) {
        DBus().dbus_message_iter_abandon_container(&all, &entry);
        continue;
      }
      DBus().dbus_message_iter_close_container(&all, &entry);
    }
    DBus().dbus_message_iter_close_container(&out, &all);
    return reply;
  }
  if (Is(call, atspi::kProperties, "Set")) {
    TakeApplicationId(asked);
    return Begin(call, &out);
  }
  return std::nullopt;
}

// org.a11y.atspi.Accessible

int AtSpiBridge::IndexInParent(const Asked& asked) const {
  if (asked.application) {
    return -1;
  }
  if (asked.target.index != 0) {
    return asked.target.index - 1;
  }
  int at = 0;
  for (const auto& [key, window] : windows_) {
    if (&window == asked.target.window) {
      break;
    }
    ++at;
  }
  return at;
}

std::optional<DBusMessage*> AtSpiBridge::AnswerAccessible(const Asked& asked) const {
  DBusMessage* call = asked.call;
  DBusMessageIter out;
  DBusMessageIter list;
  if (Is(call, atspi::kAccessible, "GetChildAtIndex")) {
    dbus_int32_t at = -1;
    DBus().dbus_message_get_args(call, nullptr, DBUS_TYPE_INT32, &at, DBUS_TYPE_INVALID);
    DBusMessage* reply = Begin(call, &out);
    const bool within = at >= 0 && at < static_cast<int>(asked.children.size());
    atspi::AppendRef(&out, name_, within ? asked.children[at] : std::string(atspi::kNullPath));
    return reply;
  }
  if (Is(call, atspi::kAccessible, "GetChildren")) {
    DBusMessage* reply = Begin(call, &out);
    DBus().dbus_message_iter_open_container(&out, DBUS_TYPE_ARRAY, "(so)", &list);
    for (const std::string& child : asked.children) {
      atspi::AppendRef(&list, name_, child);
    }
    DBus().dbus_message_iter_close_container(&out, &list);
    return reply;
  }
  if (Is(call, atspi::kAccessible, "GetIndexInParent")) {
    const int at = IndexInParent(asked);
    DBusMessage* reply = Begin(call, &out);
    atspi::AppendInt(&out, at);
    return reply;
  }
  if (Is(call, atspi::kAccessible, "GetRelationSet")) {
    return EmptyArray(call, "(ua(so))");
  }
  return AnswerAccessibleTraits(asked);
}

// The object's role, states, attributes, application and interfaces.
std::optional<DBusMessage*> AtSpiBridge::AnswerAccessibleTraits(const Asked& asked) const {
  DBusMessage* call = asked.call;
  DBusMessageIter out;
  DBusMessageIter list;
  if (Is(call, atspi::kAccessible, "GetRole")) {
    DBusMessage* reply = Begin(call, &out);
    atspi::AppendUint(&out, asked.role);
    return reply;
  }
  if (Is(call, atspi::kAccessible, "GetRoleName") ||
      Is(call, atspi::kAccessible, "GetLocalizedRoleName")) {
    DBusMessage* reply = Begin(call, &out);
    atspi::AppendString(&out, atspi::RoleName(asked.role));
    return reply;
  }
  if (Is(call, atspi::kAccessible, "GetState")) {
    dbus_uint32_t words[2] = {0, 0};
    if (!asked.application) {
      atspi::StatesOf(*asked.object, words);
    }
    DBusMessage* reply = Begin(call, &out);
    DBus().dbus_message_iter_open_container(&out, DBUS_TYPE_ARRAY, "u", &list);
    atspi::AppendUint(&list, words[0]);
    atspi::AppendUint(&list, words[1]);
    DBus().dbus_message_iter_close_container(&out, &list);
    return reply;
  }
  if (Is(call, atspi::kAccessible, "GetAttributes")) {
    return EmptyArray(call, "{ss}");
  }
  if (Is(call, atspi::kAccessible, "GetApplication")) {
    DBusMessage* reply = Begin(call, &out);
    atspi::AppendRef(&out, name_, atspi::kRootPath);
    return reply;
  }
  if (Is(call, atspi::kAccessible, "GetInterfaces")) {
    DBusMessage* reply = Begin(call, &out);
    DBus().dbus_message_iter_open_container(&out, DBUS_TYPE_ARRAY, "s", &list);
    for (const char* interface : asked.interfaces) {
      atspi::AppendString(&list, interface);
    }
    DBus().dbus_message_iter_close_container(&out, &list);
    return reply;
  }
  return std::nullopt;
}

// org.a11y.atspi.Component: screen pixels, or relative to the window.

std::optional<DBusMessage*> AtSpiBridge::AnswerComponent(const Asked& asked) const {
  DBusMessage* call = asked.call;
  const AccessibleObject& object = *asked.object;
  DBusMessageIter out;
  if (Is(call, atspi::kComponent, "GetExtents") || Is(call, atspi::kComponent, "GetPosition")) {
    dbus_uint32_t coords = 0;
    DBus().dbus_message_get_args(call, nullptr, DBUS_TYPE_UINT32, &coords, DBUS_TYPE_INVALID);
    int x = 0;
    int y = 0;
    OriginOf(asked.objects[0], coords, x, y);
    DBusMessage* reply = Begin(call, &out);
    const bool extents = Is(call, atspi::kComponent, "GetExtents");
    DBusMessageIter box;
    if (extents) {
      DBus().dbus_message_iter_open_container(&out, DBUS_TYPE_STRUCT, nullptr, &box);
    }
    DBusMessageIter* into = extents ? &box : &out;
    atspi::AppendInt(into, object.left - x);
    atspi::AppendInt(into, object.top - y);
    if (extents) {
      atspi::AppendInt(into, object.width);
      atspi::AppendInt(into, object.height);
      DBus().dbus_message_iter_close_container(&out, &box);
    }
    return reply;
  }
  if (Is(call, atspi::kComponent, "GetSize")) {
    DBusMessage* reply = Begin(call, &out);
    atspi::AppendInt(&out, object.width);
    atspi::AppendInt(&out, object.height);
    return reply;
  }
  if (Is(call, atspi::kComponent, "Contains") ||
      Is(call, atspi::kComponent, "GetAccessibleAtPoint")) {
    dbus_int32_t px = 0;
    dbus_int32_t py = 0;
    dbus_uint32_t coords = 0;
    DBus().dbus_message_get_args(call, nullptr, DBUS_TYPE_INT32, &px, DBUS_TYPE_INT32, &py,
                                 DBUS_TYPE_UINT32, &coords, DBUS_TYPE_INVALID);
    int x = 0;
    int y = 0;
    OriginOf(asked.objects[0], coords, x, y);
    px += x;
    py += y;
    DBusMessage* reply = Begin(call, &out);
    if (Is(call, atspi::kComponent, "Contains")) {
      atspi::AppendBool(&out, atspi::Contains(object, px, py));
      return reply;
    }
    atspi::AppendRef(&out, name_, HitAt(asked, px, py));
    return reply;
  }
  return AnswerComponentRest(asked);
}

// The topmost visible child of a window at the point, or the null path.
std::string AtSpiBridge::HitAt(const Asked& asked, int x, int y) const {
  if (asked.target.index == 0) {
    for (std::size_t index = asked.objects.size() - 1; index > 0; --index) {
      if ((asked.objects[index].states & kAccessibleInvisible) == 0 &&
          atspi::Contains(asked.objects[index], x, y)) {
        return PathOf(asked.target.window, static_cast<int>(index));
      }
    }
  }
  return atspi::kNullPath;
}

// The layer, stacking, focus and opacity calls.
std::optional<DBusMessage*> AtSpiBridge::AnswerComponentRest(const Asked& asked) const {
  DBusMessage* call = asked.call;
  DBusMessageIter out;
  if (Is(call, atspi::kComponent, "GetLayer")) {
    DBusMessage* reply = Begin(call, &out);
    atspi::AppendUint(&out, asked.target.index == 0 ? atspi::kLayerWindow : atspi::kLayerWidget);
    return reply;
  }
  if (Is(call, atspi::kComponent, "GetMDIZOrder")) {
    DBusMessage* reply = Begin(call, &out);
    const dbus_int16_t order = 0;
    DBus().dbus_message_iter_append_basic(&out, DBUS_TYPE_INT16, &order);
    return reply;
  }
  if (Is(call, atspi::kComponent, "GrabFocus")) {
    DBusMessage* reply = Begin(call, &out);
    atspi::AppendBool(&out, false);
    return reply;
  }
  if (Is(call, atspi::kComponent, "GetAlpha")) {
    DBusMessage* reply = Begin(call, &out);
    const double alpha = 1.0;
    DBus().dbus_message_iter_append_basic(&out, DBUS_TYPE_DOUBLE, &alpha);
    return reply;
  }
  return std::nullopt;
}

// org.a11y.atspi.Action: one action, what a click does.

std::optional<DBusMessage*> AtSpiBridge::AnswerAction(const Asked& asked) const {
  if (!Has(asked.interfaces, atspi::kAction)) {
    return std::nullopt;
  }
  DBusMessage* call = asked.call;
  const std::string action = atspi::Utf8(asked.object->defaultAction);
  DBusMessageIter out;
  if (Is(call, atspi::kAction, "GetName") || Is(call, atspi::kAction, "GetLocalizedName") ||
      Is(call, atspi::kAction, "GetDescription") || Is(call, atspi::kAction, "GetKeyBinding")) {
    DBusMessage* reply = Begin(call, &out);
    if (Is(call, atspi::kAction, "GetName")) {
      atspi::AppendString(&out, "click");
    } else if (Is(call, atspi::kAction, "GetKeyBinding")) {
      atspi::AppendString(&out, "");
    } else {
      atspi::AppendString(&out, action);
    }
    return reply;
  }
  if (Is(call, atspi::kAction, "GetActions")) {
    DBusMessage* reply = Begin(call, &out);
    DBusMessageIter list;
    DBusMessageIter one;
    DBus().dbus_message_iter_open_container(&out, DBUS_TYPE_ARRAY, "(sss)", &list);
    DBus().dbus_message_iter_open_container(&list, DBUS_TYPE_STRUCT, nullptr, &one);
    atspi::AppendString(&one, action);
    atspi::AppendString(&one, action);
    atspi::AppendString(&one, "");
    DBus().dbus_message_iter_close_container(&list, &one);
    DBus().dbus_message_iter_close_container(&out, &list);
    return reply;
  }
  if (Is(call, atspi::kAction, "DoAction")) {
    dbus_int32_t which = -1;
    DBus().dbus_message_get_args(call, nullptr, DBUS_TYPE_INT32, &which, DBUS_TYPE_INVALID);
    // Refused as a click is; otherwise done by the loop after this answer.
    const Target& target = asked.target;
    const bool done = which == 0 && target.window->tree->CanDoDefaultAction(target.index);
    if (done) {
      target.window->act(target.index);
    }
    DBusMessage* reply = Begin(call, &out);
    atspi::AppendBool(&out, done);
    return reply;
  }
  return std::nullopt;
}

// org.a11y.atspi.Text: the object's text, offsets in characters.

std::optional<DBusMessage*> AtSpiBridge::AnswerText(const Asked& asked) const {
  DBusMessage* call = asked.call;
  if (!Has(asked.interfaces, atspi::kText) || !Is(call, atspi::kText, "GetText")) {
    return std::nullopt;
  }
  dbus_int32_t start = 0;
  dbus_int32_t end = -1;
  DBus().dbus_message_get_args(call, nullptr, DBUS_TYPE_INT32, &start, DBUS_TYPE_INT32, &end,
                               DBUS_TYPE_INVALID);
  const std::string& text = asked.object->name;
  const int length = static_cast<int>(text.size());
  if (end < 0 || end > length) {
    end = length;
  }
  if (start < 0) {
    start = 0;
  }
  DBusMessageIter out;
  DBusMessage* reply = Begin(call, &out);
  atspi::AppendString(&out,
                      start < end ? atspi::Utf8(text.substr(start, end - start)) : std::string());
  return reply;
}

void AtSpiBridge::Announce(const void* key, const std::vector<AccessibleEvent>& events) {
  const auto found = windows_.find(key);
  if (found == windows_.end()) {
    return;
  }
  Window& window = found->second;
  const AccessibleObjects now = window.tree->Objects();
  for (const AccessibleEvent& event : events) {
    if (event.index < 0 || event.index >= static_cast<int>(now.size())) {
      continue;
    }
    const AccessibleObject& object = now[event.index];
    const bool known = event.index < static_cast<int>(window.announced.size());
    switch (event.kind) {
      case AccessibleEventKind::Focus:
        Emit(window, event.index, "StateChanged",
             atspi::IsWindow(object.role) ? "active" : "focused", 1, 0, nullptr);
        break;
      case AccessibleEventKind::Show:
      case AccessibleEventKind::Hide: {
        const int on = event.kind == AccessibleEventKind::Show ? 1 : 0;
        Emit(window, event.index, "StateChanged", "showing", on, 0, nullptr);
        Emit(window, event.index, "StateChanged", "visible", on, 0, nullptr);
        break;
      }
      case AccessibleEventKind::NameChange: {
        const std::string name = atspi::Utf8(object.name);
        Emit(window, event.index, "PropertyChange", "accessible-name", 0, 0, &name);
        if (known) {
          const std::string old = atspi::Utf8(window.announced[event.index].name);
          Emit(window, event.index, "TextChanged", "delete", 0,
               static_cast<int>(window.announced[event.index].name.size()), &old);
        }
        Emit(window, event.index, "TextChanged", "insert", 0, static_cast<int>(object.name.size()),
             &name);
        break;
      }
      case AccessibleEventKind::StateChange: {
        const bool enabled = (object.states & kAccessibleUnavailable) == 0;
        Emit(window, event.index, "StateChanged", "enabled", enabled ? 1 : 0, 0, nullptr);
        Emit(window, event.index, "StateChanged", "sensitive", enabled ? 1 : 0, 0, nullptr);
        break;
      }
    }
  }
  window.announced = now;
  DBus().dbus_connection_flush(bus_);
}

void AtSpiBridge::Emit(const Window& window, int index, const char* member, const char* detail,
                       int one, int two, const std::string* text) {
  const std::string path = PathOf(&window, index);
  DBusMessage* signal =
      DBus().dbus_message_new_signal(path.c_str(), "org.a11y.atspi.Event.Object", member);
  DBusMessageIter out;
  DBus().dbus_message_iter_init_append(signal, &out);
  atspi::AppendString(&out, detail);
  atspi::AppendInt(&out, one);
  atspi::AppendInt(&out, two);
  DBusMessageIter variant;
  if (text != nullptr) {
    atspi::OpenVariant(&out, "s", &variant);
    atspi::AppendString(&variant, *text);
  } else {
    atspi::OpenVariant(&out, "i", &variant);
    atspi::AppendInt(&variant, 0);
  }
  DBus().dbus_message_iter_close_container(&out, &variant);
  DBusMessageIter properties;
  DBus().dbus_message_iter_open_container(&out, DBUS_TYPE_ARRAY, "{sv}", &properties);
  DBus().dbus_message_iter_close_container(&out, &properties);
  DBus().dbus_connection_send(bus_, signal, nullptr);
  DBus().dbus_message_unref(signal);
}
