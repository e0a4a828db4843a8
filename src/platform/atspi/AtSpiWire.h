#pragma once

// The AT-SPI 2 wire: names, role and state numbers, and the few ways values are written to
// D-Bus messages, shared by the bridge's files.
#include "platform/atspi/DBusLibrary.h"

#include <string>
#include <string_view>

#include "platform/rules/Windows1252.h"
#include "platform/seams/Accessibility.h"

namespace atspi {

inline constexpr const char* kRootPath = "/org/a11y/atspi/accessible/root";
inline constexpr const char* kObjectPrefix = "/org/a11y/atspi/accessible/";
inline constexpr const char* kNullPath = "/org/a11y/atspi/null";
inline constexpr const char* kAccessible = "org.a11y.atspi.Accessible";
inline constexpr const char* kComponent = "org.a11y.atspi.Component";
inline constexpr const char* kAction = "org.a11y.atspi.Action";
inline constexpr const char* kText = "org.a11y.atspi.Text";
inline constexpr const char* kApplication = "org.a11y.atspi.Application";
inline constexpr const char* kProperties = "org.freedesktop.DBus.Properties";
inline constexpr int kCallTimeoutMs = 1000;

// AT-SPI's role and state numbers.
enum : unsigned {
  kRoleApplication = 75,
  kRoleDialog = 16,
  kRoleFrame = 23,
  kRoleLabel = 29,
  kRolePushButton = 43,
};
enum : unsigned {
  kStateActive = 1,
  kStateEnabled = 8,
  kStateFocusable = 11,
  kStateFocused = 12,
  kStateSensitive = 24,
  kStateShowing = 25,
  kStateVisible = 30,
};
inline constexpr unsigned kCoordsScreen = 0;
inline constexpr unsigned kLayerWidget = 3;
inline constexpr unsigned kLayerWindow = 7;

// Windows-1252 to UTF-8, the bus's text.
inline std::string Utf8(std::string_view text) {
  return Utf8FromWindows1252(text);
}

inline void AppendString(DBusMessageIter* iter, const std::string& value) {
  const char* text = value.c_str();
  DBus().dbus_message_iter_append_basic(iter, DBUS_TYPE_STRING, &text);
}

inline void AppendInt(DBusMessageIter* iter, int value) {
  const dbus_int32_t number = value;
  DBus().dbus_message_iter_append_basic(iter, DBUS_TYPE_INT32, &number);
}

inline void AppendUint(DBusMessageIter* iter, unsigned value) {
  const dbus_uint32_t number = value;
  DBus().dbus_message_iter_append_basic(iter, DBUS_TYPE_UINT32, &number);
}

inline void AppendBool(DBusMessageIter* iter, bool value) {
  const dbus_bool_t flag = value ? TRUE : FALSE;
  DBus().dbus_message_iter_append_basic(iter, DBUS_TYPE_BOOLEAN, &flag);
}

inline void AppendRef(DBusMessageIter* iter, const std::string& name, const std::string& path) {
  DBusMessageIter ref;
  DBus().dbus_message_iter_open_container(iter, DBUS_TYPE_STRUCT, nullptr, &ref);
  AppendString(&ref, name);
  const char* object = path.c_str();
  DBus().dbus_message_iter_append_basic(&ref, DBUS_TYPE_OBJECT_PATH, &object);
  DBus().dbus_message_iter_close_container(iter, &ref);
}

// Opens a variant of `signature` in `iter`; close it with dbus_message_iter_close_container.
inline void OpenVariant(DBusMessageIter* iter, const char* signature, DBusMessageIter* variant) {
  DBus().dbus_message_iter_open_container(iter, DBUS_TYPE_VARIANT, signature, variant);
}

inline unsigned RoleOf(AccessibleRole role) {
  switch (role) {
    case AccessibleRole::Window:
      return kRoleFrame;
    case AccessibleRole::Dialog:
      return kRoleDialog;
    case AccessibleRole::PushButton:
      return kRolePushButton;
    case AccessibleRole::StaticText:
      break;
  }
  return kRoleLabel;
}

inline const char* RoleName(unsigned role) {
  switch (role) {
    case kRoleApplication:
      return "application";
    case kRoleFrame:
      return "frame";
    case kRoleDialog:
      return "dialog";
    case kRolePushButton:
      return "push button";
    default:
      return "label";
  }
}

inline bool IsWindow(AccessibleRole role) {
  return role == AccessibleRole::Window || role == AccessibleRole::Dialog;
}

// The AT-SPI states of an object, as the two words of a state set.
inline void StatesOf(const AccessibleObject& object, dbus_uint32_t words[2]) {
  words[0] = words[1] = 0;
  const auto set = [&](unsigned state) { words[state / 32] |= 1u << (state % 32); };
  if ((object.states & kAccessibleUnavailable) == 0) {
    set(kStateEnabled);
    set(kStateSensitive);
  }
  if ((object.states & kAccessibleInvisible) == 0) {
    set(kStateVisible);
    set(kStateShowing);
  }
  if ((object.states & kAccessibleFocusable) != 0) {
    set(kStateFocusable);
  }
  if ((object.states & kAccessibleFocused) != 0) {
    set(IsWindow(object.role) ? kStateActive : kStateFocused);
  }
}

inline bool Contains(const AccessibleObject& object, int x, int y) {
  return x >= object.left && y >= object.top && x < object.left + object.width &&
         y < object.top + object.height;
}

}  // namespace atspi
