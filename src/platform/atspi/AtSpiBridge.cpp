#include "platform/atspi/AtSpiBridge.h"
#include "platform/atspi/AtSpiWire.h"

#include "platform/atspi/DBusLibrary.h"

#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

namespace {

using namespace atspi;

// A property of the accessibility bus's status (IsEnabled, ScreenReaderEnabled).
bool StatusFlag(DBusConnection* session, const char* name) {
  DBusMessage* call =
      DBus().dbus_message_new_method_call("org.a11y.Bus", "/org/a11y/bus", kProperties, "Get");
  const char* interface = "org.a11y.Status";
  DBus().dbus_message_append_args(call, DBUS_TYPE_STRING, &interface, DBUS_TYPE_STRING, &name,
                                  DBUS_TYPE_INVALID);
  DBusError error;
  DBus().dbus_error_init(&error);
  DBusMessage* reply =
      DBus().dbus_connection_send_with_reply_and_block(session, call, kCallTimeoutMs, &error);
  DBus().dbus_message_unref(call);
  bool flag = false;
  if (reply != nullptr) {
    DBusMessageIter iter;
    DBusMessageIter variant;
    if (DBus().dbus_message_iter_init(reply, &iter) &&
        DBus().dbus_message_iter_get_arg_type(&iter) == DBUS_TYPE_VARIANT) {
      DBus().dbus_message_iter_recurse(&iter, &variant);
      if (DBus().dbus_message_iter_get_arg_type(&variant) == DBUS_TYPE_BOOLEAN) {
        dbus_bool_t value = FALSE;
        DBus().dbus_message_iter_get_basic(&variant, &value);
        flag = value != FALSE;
      }
    }
    DBus().dbus_message_unref(reply);
  }
  DBus().dbus_error_free(&error);
  return flag;
}

// The accessibility bus's address, empty where the session has none or it is not enabled.
std::string AccessibilityBusAddress() {
  // Without a session bus in the environment there is no desktop to ask (no autolaunch).
  const char* session = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  if (session == nullptr || *session == '\0' || LoadDBus() == nullptr) {
    return {};
  }
  DBusError error;
  DBus().dbus_error_init(&error);
  DBusConnection* connection = DBus().dbus_connection_open_private(session, &error);
  std::string address;
  if (connection != nullptr && DBus().dbus_bus_register(connection, &error)) {
    if (StatusFlag(connection, "IsEnabled") || StatusFlag(connection, "ScreenReaderEnabled")) {
      DBusMessage* call = DBus().dbus_message_new_method_call("org.a11y.Bus", "/org/a11y/bus",
                                                              "org.a11y.Bus", "GetAddress");
      DBusMessage* reply = DBus().dbus_connection_send_with_reply_and_block(connection, call,
                                                                            kCallTimeoutMs, &error);
      DBus().dbus_message_unref(call);
      const char* text = nullptr;
      if (reply != nullptr &&
          DBus().dbus_message_get_args(reply, &error, DBUS_TYPE_STRING, &text, DBUS_TYPE_INVALID)) {
        address = text;
      }
      if (reply != nullptr) {
        DBus().dbus_message_unref(reply);
      }
    }
  }
  if (connection != nullptr) {
    DBus().dbus_connection_close(connection);
    DBus().dbus_connection_unref(connection);
  }
  DBus().dbus_error_free(&error);
  return address;
}

DBusHandlerResult HandleObjectMessage(DBusConnection*, DBusMessage* message, void* bridge) {
  return static_cast<AtSpiBridge*>(bridge)->HandleMessage(message)
             ? DBUS_HANDLER_RESULT_HANDLED
             : DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
}

DBusHandlerResult AnswerEmptyCache(DBusConnection* bus, DBusMessage* message, void*) {
  if (!DBus().dbus_message_is_method_call(message, "org.a11y.atspi.Cache", "GetItems")) {
    return DBUS_HANDLER_RESULT_NOT_YET_HANDLED;
  }
  DBusMessage* reply = DBus().dbus_message_new_method_return(message);
  DBusMessageIter out;
  DBusMessageIter none;
  DBus().dbus_message_iter_init_append(reply, &out);
  DBus().dbus_message_iter_open_container(&out, DBUS_TYPE_ARRAY, "((so)(so)(so)iiassusau)", &none);
  DBus().dbus_message_iter_close_container(&out, &none);
  DBus().dbus_connection_send(bus, reply, nullptr);
  DBus().dbus_message_unref(reply);
  return DBUS_HANDLER_RESULT_HANDLED;
}

}  // namespace

std::unique_ptr<AtSpiBridge> AtSpiBridge::Connect(const std::string& applicationName) {
  const std::string address = AccessibilityBusAddress();
  if (address.empty()) {
    return nullptr;
  }
  DBusError error;
  DBus().dbus_error_init(&error);
  DBusConnection* bus = DBus().dbus_connection_open_private(address.c_str(), &error);
  if (bus == nullptr || !DBus().dbus_bus_register(bus, &error)) {
    if (bus != nullptr) {
      DBus().dbus_connection_close(bus);
      DBus().dbus_connection_unref(bus);
    }
    DBus().dbus_error_free(&error);
    return nullptr;
  }
  DBus().dbus_error_free(&error);
  DBus().dbus_connection_set_exit_on_disconnect(bus, FALSE);
  std::unique_ptr<AtSpiBridge> bridge(new AtSpiBridge(bus, applicationName));
  if (!bridge->Embed()) {
    return nullptr;
  }
  return bridge;
}

AtSpiBridge::AtSpiBridge(DBusConnection* bus, std::string applicationName)
    : bus_(bus),
      name_(DBus().dbus_bus_get_unique_name(bus)),
      application_(std::move(applicationName)) {
  static const DBusObjectPathVTable kTable = {
      nullptr, &HandleObjectMessage, nullptr, nullptr, nullptr, nullptr};
  DBus().dbus_connection_register_fallback(bus_, "/org/a11y/atspi/accessible", &kTable, this);
  // Clients ask an arriving application for its cache of objects: it keeps none.
  static const DBusObjectPathVTable kCache = {nullptr, &AnswerEmptyCache, nullptr,
                                              nullptr, nullptr,           nullptr};
  DBus().dbus_connection_register_object_path(bus_, "/org/a11y/atspi/cache", &kCache, nullptr);
}

AtSpiBridge::~AtSpiBridge() {
  DBus().dbus_connection_unregister_object_path(bus_, "/org/a11y/atspi/cache");
  DBus().dbus_connection_unregister_object_path(bus_, "/org/a11y/atspi/accessible");
  DBus().dbus_connection_close(bus_);
  DBus().dbus_connection_unref(bus_);
}

bool AtSpiBridge::Embed() {
  DBusMessage* call = DBus().dbus_message_new_method_call("org.a11y.atspi.Registry", kRootPath,
                                                          "org.a11y.atspi.Socket", "Embed");
  DBusMessageIter iter;
  DBus().dbus_message_iter_init_append(call, &iter);
  AppendRef(&iter, name_, kRootPath);
  DBusError error;
  DBus().dbus_error_init(&error);
  DBusMessage* reply =
      DBus().dbus_connection_send_with_reply_and_block(bus_, call, kCallTimeoutMs, &error);
  DBus().dbus_message_unref(call);
  DBus().dbus_error_free(&error);
  if (reply == nullptr) {
    return false;
  }
  DBusMessageIter answer;
  DBusMessageIter ref;
  if (DBus().dbus_message_iter_init(reply, &answer) &&
      DBus().dbus_message_iter_get_arg_type(&answer) == DBUS_TYPE_STRUCT) {
    DBus().dbus_message_iter_recurse(&answer, &ref);
    const char* name = nullptr;
    const char* path = nullptr;
    DBus().dbus_message_iter_get_basic(&ref, &name);
    DBus().dbus_message_iter_next(&ref);
    DBus().dbus_message_iter_get_basic(&ref, &path);
    desktopName_ = name;
    desktopPath_ = path;
  }
  DBus().dbus_message_unref(reply);
  return true;
}

int AtSpiBridge::Fd() const {
  int fd = -1;
  return DBus().dbus_connection_get_unix_fd(bus_, &fd) ? fd : -1;
}

void AtSpiBridge::Dispatch() {
  DBus().dbus_connection_read_write(bus_, 0);
  while (DBus().dbus_connection_dispatch(bus_) == DBUS_DISPATCH_DATA_REMAINS) {
  }
  DBus().dbus_connection_flush(bus_);
}

void AtSpiBridge::AddWindow(const void* window, AccessibleWindow& tree,
                            std::function<void(int)> act) {
  Window& entry = windows_[window];
  entry.id = nextId_++;
  entry.tree = &tree;
  entry.act = std::move(act);
  entry.announced = tree.Objects();
}

void AtSpiBridge::RemoveWindow(const void* window) {
  windows_.erase(window);
}

std::string AtSpiBridge::PathOf(const Window* window, int index) const {
  if (window == nullptr) {
    return kRootPath;
  }
  return std::string(kObjectPrefix) + "w" + std::to_string(window->id) + "_" +
         std::to_string(index);
}

bool AtSpiBridge::Resolve(const char* path, Target& target) {
  if (std::strcmp(path, kRootPath) == 0) {
    target = {};
    return true;
  }
  const std::string_view prefix = kObjectPrefix;
  std::string_view rest(path);
  if (rest.substr(0, prefix.size()) != prefix || rest.size() <= prefix.size() + 1 ||
      rest[prefix.size()] != 'w') {
    return false;
  }
  rest.remove_prefix(prefix.size() + 1);
  const std::size_t underscore = rest.find('_');
  if (underscore == std::string_view::npos) {
    return false;
  }
  const int id = std::atoi(std::string(rest.substr(0, underscore)).c_str());
  const int index = std::atoi(std::string(rest.substr(underscore + 1)).c_str());
  for (auto& [key, window] : windows_) {
    if (window.id == id) {
      target.window = &window;
      target.index = index;
      return index >= 0;
    }
  }
  return false;
}

bool AtSpiBridge::HandleMessage(DBusMessage* message) {
  if (DBus().dbus_message_get_type(message) != DBUS_MESSAGE_TYPE_METHOD_CALL) {
    return false;
  }
  Target target;
  AccessibleObjects objects;
  DBusMessage* reply = nullptr;
  if (Resolve(DBus().dbus_message_get_path(message), target)) {
    if (target.window != nullptr) {
      objects = target.window->tree->Objects();
    }
    if (target.window == nullptr || target.index < static_cast<int>(objects.size())) {
      reply = Answer(message, target, objects);
    }
  }
  if (reply == nullptr) {
    reply = DBus().dbus_message_new_error(message, DBUS_ERROR_UNKNOWN_METHOD,
                                          "no such object or method");
  }
  DBus().dbus_connection_send(bus_, reply, nullptr);
  DBus().dbus_message_unref(reply);
  return true;
}
