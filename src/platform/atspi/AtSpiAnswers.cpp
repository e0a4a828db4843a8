// What the bridge answers for each object: the AT-SPI interfaces over one window's tree.
#include "platform/atspi/DBusLibrary.h"

#include <cstring>
#include <string>
#include <vector>

#include "platform/atspi/AtSpiBridge.h"
#include "platform/atspi/AtSpiWire.h"

namespace {

bool Is(DBusMessage* call, const char* interface, const char* member) {
  return DBus().dbus_message_is_method_call(call, interface, member);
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

}  // namespace

DBusMessage* AtSpiBridge::Answer(DBusMessage* call, const Target& target,
                                 const AccessibleObjects& objects) {
  const bool application = target.window == nullptr;
  const AccessibleObject* object = application ? nullptr : &objects[target.index];
  const std::vector<const char*> interfaces = InterfacesOf(application, object);
  // The application's children are the windows; a window's, its objects after the first.
  std::vector<std::string> children;
  if (application) {
    for (const auto& [key, window] : windows_) {
      children.push_back(PathOf(&window, 0));
    }
  } else if (target.index == 0) {
    for (std::size_t index = 1; index < objects.size(); ++index) {
      children.push_back(PathOf(target.window, static_cast<int>(index)));
    }
  }
  const std::string objectName =
      application ? atspi::Utf8(application_) : atspi::Utf8(object->name);
  const unsigned role = application ? atspi::kRoleApplication : atspi::RoleOf(object->role);

  DBusMessage* reply = nullptr;
  DBusMessageIter out;
  const auto begin = [&] {
    reply = DBus().dbus_message_new_method_return(call);
    DBus().dbus_message_iter_init_append(reply, &out);
  };
  const auto parentRef = [&](DBusMessageIter* iter) {
    if (application) {
      atspi::AppendRef(iter, desktopName_.empty() ? name_ : desktopName_,
                       desktopPath_.empty() ? atspi::kNullPath : desktopPath_);
    } else {
      atspi::AppendRef(
          iter, name_,
          target.index == 0 ? std::string(atspi::kRootPath) : PathOf(target.window, 0));
    }
  };
  // One property of an interface the object has, as a variant; false for none.
  const auto property = [&](DBusMessageIter* iter, const char* interface,
                            const char* wanted) -> bool {
    DBusMessageIter variant;
    if (!Has(interfaces, interface)) {
      return false;
    }
    const auto string = [&](const std::string& value) {
      atspi::OpenVariant(iter, "s", &variant);
      atspi::AppendString(&variant, value);
      DBus().dbus_message_iter_close_container(iter, &variant);
      return true;
    };
    const auto integer = [&](int value) {
      atspi::OpenVariant(iter, "i", &variant);
      atspi::AppendInt(&variant, value);
      DBus().dbus_message_iter_close_container(iter, &variant);
      return true;
    };
    if (std::strcmp(interface, atspi::kAccessible) == 0) {
      if (std::strcmp(wanted, "Name") == 0)
        return string(objectName);
      if (std::strcmp(wanted, "Description") == 0)
        return string("");
      if (std::strcmp(wanted, "Locale") == 0)
        return string("es");
      if (std::strcmp(wanted, "AccessibleId") == 0)
        return string("");
      if (std::strcmp(wanted, "ChildCount") == 0) {
        return integer(static_cast<int>(children.size()));
      }
      if (std::strcmp(wanted, "Parent") == 0) {
        atspi::OpenVariant(iter, "(so)", &variant);
        parentRef(&variant);
        DBus().dbus_message_iter_close_container(iter, &variant);
        return true;
      }
    } else if (std::strcmp(interface, atspi::kApplication) == 0) {
      if (std::strcmp(wanted, "ToolkitName") == 0)
        return string("Duarelle");
      if (std::strcmp(wanted, "Version") == 0)
        return string("1");
      if (std::strcmp(wanted, "AtspiVersion") == 0)
        return string("2.1");
      if (std::strcmp(wanted, "Id") == 0)
        return integer(applicationId_);
    } else if (std::strcmp(interface, atspi::kAction) == 0) {
      if (std::strcmp(wanted, "NActions") == 0)
        return integer(1);
    } else if (std::strcmp(interface, atspi::kText) == 0) {
      if (std::strcmp(wanted, "CharacterCount") == 0) {
        return integer(static_cast<int>(object->name.size()));
      }
      if (std::strcmp(wanted, "CaretOffset") == 0)
        return integer(0);
    }
    return false;
  };

  if (Is(call, atspi::kProperties, "Get")) {
    const char* interface = nullptr;
    const char* name = nullptr;
    if (!DBus().dbus_message_get_args(call, nullptr, DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING,
                                      &name, DBUS_TYPE_INVALID)) {
      return nullptr;
    }
    begin();
    if (!property(&out, interface, name)) {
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
    begin();
    DBusMessageIter all;
    DBus().dbus_message_iter_open_container(&out, DBUS_TYPE_ARRAY, "{sv}", &all);
    for (const char* name :
         {"Name", "Description", "Parent", "ChildCount", "Locale", "AccessibleId", "ToolkitName",
          "Version", "AtspiVersion", "Id", "NActions", "CharacterCount", "CaretOffset"}) {
      // Each name belongs to one interface only.
      DBusMessageIter entry;
      DBus().dbus_message_iter_open_container(&all, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
      atspi::AppendString(&entry, name);
      if (!property(&entry, interface, name)) {
        DBus().dbus_message_iter_abandon_container(&all, &entry);
        continue;
      }
      DBus().dbus_message_iter_close_container(&all, &entry);
    }
    DBus().dbus_message_iter_close_container(&out, &all);
    return reply;
  }
  if (Is(call, atspi::kProperties, "Set")) {
    // The registry gives the application its id.
    DBusMessageIter in;
    const char* interface = nullptr;
    const char* name = nullptr;
    if (application && DBus().dbus_message_iter_init(call, &in)) {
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
    begin();
    return reply;
  }

  // org.a11y.atspi.Accessible
  if (Is(call, atspi::kAccessible, "GetChildAtIndex")) {
    dbus_int32_t at = -1;
    DBus().dbus_message_get_args(call, nullptr, DBUS_TYPE_INT32, &at, DBUS_TYPE_INVALID);
    begin();
    if (at >= 0 && at < static_cast<int>(children.size())) {
      atspi::AppendRef(&out, name_, children[at]);
    } else {
      atspi::AppendRef(&out, name_, atspi::kNullPath);
    }
    return reply;
  }
  if (Is(call, atspi::kAccessible, "GetChildren")) {
    begin();
    DBusMessageIter list;
    DBus().dbus_message_iter_open_container(&out, DBUS_TYPE_ARRAY, "(so)", &list);
    for (const std::string& child : children) {
      atspi::AppendRef(&list, name_, child);
    }
    DBus().dbus_message_iter_close_container(&out, &list);
    return reply;
  }
  if (Is(call, atspi::kAccessible, "GetIndexInParent")) {
    int at = application ? -1 : target.index - 1;
    if (!application && target.index == 0) {
      at = 0;
      for (const auto& [key, window] : windows_) {
        if (&window == target.window) {
          break;
        }
        ++at;
      }
    }
    begin();
    atspi::AppendInt(&out, at);
    return reply;
  }
  if (Is(call, atspi::kAccessible, "GetRelationSet")) {
    begin();
    DBusMessageIter none;
    DBus().dbus_message_iter_open_container(&out, DBUS_TYPE_ARRAY, "(ua(so))", &none);
    DBus().dbus_message_iter_close_container(&out, &none);
    return reply;
  }
  if (Is(call, atspi::kAccessible, "GetRole")) {
    begin();
    atspi::AppendUint(&out, role);
    return reply;
  }
  if (Is(call, atspi::kAccessible, "GetRoleName") ||
      Is(call, atspi::kAccessible, "GetLocalizedRoleName")) {
    begin();
    atspi::AppendString(&out, atspi::RoleName(role));
    return reply;
  }
  if (Is(call, atspi::kAccessible, "GetState")) {
    dbus_uint32_t words[2] = {0, 0};
    if (!application) {
      atspi::StatesOf(*object, words);
    }
    begin();
    DBusMessageIter set;
    DBus().dbus_message_iter_open_container(&out, DBUS_TYPE_ARRAY, "u", &set);
    atspi::AppendUint(&set, words[0]);
    atspi::AppendUint(&set, words[1]);
    DBus().dbus_message_iter_close_container(&out, &set);
    return reply;
  }
  if (Is(call, atspi::kAccessible, "GetAttributes")) {
    begin();
    DBusMessageIter none;
    DBus().dbus_message_iter_open_container(&out, DBUS_TYPE_ARRAY, "{ss}", &none);
    DBus().dbus_message_iter_close_container(&out, &none);
    return reply;
  }
  if (Is(call, atspi::kAccessible, "GetApplication")) {
    begin();
    atspi::AppendRef(&out, name_, atspi::kRootPath);
    return reply;
  }
  if (Is(call, atspi::kAccessible, "GetInterfaces")) {
    begin();
    DBusMessageIter list;
    DBus().dbus_message_iter_open_container(&out, DBUS_TYPE_ARRAY, "s", &list);
    for (const char* interface : interfaces) {
      atspi::AppendString(&list, interface);
    }
    DBus().dbus_message_iter_close_container(&out, &list);
    return reply;
  }
  if (application) {
    return nullptr;
  }

  // org.a11y.atspi.Component: screen pixels, or relative to the window.
  const AccessibleObject& window = objects[0];
  const auto origin = [&](dbus_uint32_t coords, int& x, int& y) {
    x = coords == atspi::kCoordsScreen ? 0 : window.left;
    y = coords == atspi::kCoordsScreen ? 0 : window.top;
  };
  if (Is(call, atspi::kComponent, "GetExtents") || Is(call, atspi::kComponent, "GetPosition")) {
    dbus_uint32_t coords = 0;
    DBus().dbus_message_get_args(call, nullptr, DBUS_TYPE_UINT32, &coords, DBUS_TYPE_INVALID);
    int x = 0;
    int y = 0;
    origin(coords, x, y);
    begin();
    const bool extents = Is(call, atspi::kComponent, "GetExtents");
    DBusMessageIter box;
    if (extents) {
      DBus().dbus_message_iter_open_container(&out, DBUS_TYPE_STRUCT, nullptr, &box);
    }
    DBusMessageIter* into = extents ? &box : &out;
    atspi::AppendInt(into, object->left - x);
    atspi::AppendInt(into, object->top - y);
    if (extents) {
      atspi::AppendInt(into, object->width);
      atspi::AppendInt(into, object->height);
      DBus().dbus_message_iter_close_container(&out, &box);
    }
    return reply;
  }
  if (Is(call, atspi::kComponent, "GetSize")) {
    begin();
    atspi::AppendInt(&out, object->width);
    atspi::AppendInt(&out, object->height);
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
    origin(coords, x, y);
    px += x;
    py += y;
    begin();
    if (Is(call, atspi::kComponent, "Contains")) {
      atspi::AppendBool(&out, atspi::Contains(*object, px, py));
      return reply;
    }
    // The topmost visible child of a window at the point.
    std::string hit = atspi::kNullPath;
    if (target.index == 0) {
      for (std::size_t index = objects.size() - 1; index > 0; --index) {
        if ((objects[index].states & kAccessibleInvisible) == 0 &&
            atspi::Contains(objects[index], px, py)) {
          hit = PathOf(target.window, static_cast<int>(index));
          break;
        }
      }
    }
    atspi::AppendRef(&out, name_, hit);
    return reply;
  }
  if (Is(call, atspi::kComponent, "GetLayer")) {
    begin();
    atspi::AppendUint(&out, target.index == 0 ? atspi::kLayerWindow : atspi::kLayerWidget);
    return reply;
  }
  if (Is(call, atspi::kComponent, "GetMDIZOrder")) {
    begin();
    const dbus_int16_t order = 0;
    DBus().dbus_message_iter_append_basic(&out, DBUS_TYPE_INT16, &order);
    return reply;
  }
  if (Is(call, atspi::kComponent, "GrabFocus")) {
    begin();
    atspi::AppendBool(&out, false);
    return reply;
  }
  if (Is(call, atspi::kComponent, "GetAlpha")) {
    begin();
    const double alpha = 1.0;
    DBus().dbus_message_iter_append_basic(&out, DBUS_TYPE_DOUBLE, &alpha);
    return reply;
  }

  // org.a11y.atspi.Action: one action, what a click does.
  if (Has(interfaces, atspi::kAction)) {
    if (Is(call, atspi::kAction, "GetName") || Is(call, atspi::kAction, "GetLocalizedName") ||
        Is(call, atspi::kAction, "GetDescription") || Is(call, atspi::kAction, "GetKeyBinding")) {
      begin();
      if (Is(call, atspi::kAction, "GetName")) {
        atspi::AppendString(&out, "click");
      } else if (Is(call, atspi::kAction, "GetKeyBinding")) {
        atspi::AppendString(&out, "");
      } else {
        atspi::AppendString(&out, atspi::Utf8(object->defaultAction));
      }
      return reply;
    }
    if (Is(call, atspi::kAction, "GetActions")) {
      begin();
      DBusMessageIter list;
      DBusMessageIter one;
      DBus().dbus_message_iter_open_container(&out, DBUS_TYPE_ARRAY, "(sss)", &list);
      DBus().dbus_message_iter_open_container(&list, DBUS_TYPE_STRUCT, nullptr, &one);
      atspi::AppendString(&one, atspi::Utf8(object->defaultAction));
      atspi::AppendString(&one, atspi::Utf8(object->defaultAction));
      atspi::AppendString(&one, "");
      DBus().dbus_message_iter_close_container(&list, &one);
      DBus().dbus_message_iter_close_container(&out, &list);
      return reply;
    }
    if (Is(call, atspi::kAction, "DoAction")) {
      dbus_int32_t which = -1;
      DBus().dbus_message_get_args(call, nullptr, DBUS_TYPE_INT32, &which, DBUS_TYPE_INVALID);
      // Refused as a click is; otherwise done by the loop after this answer.
      const bool done = which == 0 && target.window->tree->CanDoDefaultAction(target.index);
      if (done) {
        target.window->act(target.index);
      }
      begin();
      atspi::AppendBool(&out, done);
      return reply;
    }
  }

  // org.a11y.atspi.Text: the object's text, offsets in characters.
  if (Has(interfaces, atspi::kText) && Is(call, atspi::kText, "GetText")) {
    dbus_int32_t start = 0;
    dbus_int32_t end = -1;
    DBus().dbus_message_get_args(call, nullptr, DBUS_TYPE_INT32, &start, DBUS_TYPE_INT32, &end,
                                 DBUS_TYPE_INVALID);
    const int length = static_cast<int>(object->name.size());
    if (end < 0 || end > length) {
      end = length;
    }
    if (start < 0) {
      start = 0;
    }
    begin();
    atspi::AppendString(
        &out, start < end ? atspi::Utf8(object->name.substr(start, end - start)) : std::string());
    return reply;
  }
  return nullptr;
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
