#pragma once

// libdbus, loaded at run time: only a program whose desktop has a session bus loads it, so that
// any other run starts as fast as without it, and a machine without it runs without the
// accessibility bus.
#include <dbus/dbus.h>

#define DUARELLE_DBUS_FUNCTIONS(F)             \
  F(dbus_bus_get_unique_name)                  \
  F(dbus_bus_register)                         \
  F(dbus_connection_close)                     \
  F(dbus_connection_dispatch)                  \
  F(dbus_connection_flush)                     \
  F(dbus_connection_get_unix_fd)               \
  F(dbus_connection_open_private)              \
  F(dbus_connection_read_write)                \
  F(dbus_connection_register_fallback)         \
  F(dbus_connection_register_object_path)      \
  F(dbus_connection_send)                      \
  F(dbus_connection_send_with_reply_and_block) \
  F(dbus_connection_set_exit_on_disconnect)    \
  F(dbus_connection_unref)                     \
  F(dbus_connection_unregister_object_path)    \
  F(dbus_error_free)                           \
  F(dbus_error_init)                           \
  F(dbus_message_append_args)                  \
  F(dbus_message_get_args)                     \
  F(dbus_message_get_path)                     \
  F(dbus_message_get_type)                     \
  F(dbus_message_is_method_call)               \
  F(dbus_message_iter_abandon_container)       \
  F(dbus_message_iter_append_basic)            \
  F(dbus_message_iter_close_container)         \
  F(dbus_message_iter_get_arg_type)            \
  F(dbus_message_iter_get_basic)               \
  F(dbus_message_iter_init)                    \
  F(dbus_message_iter_init_append)             \
  F(dbus_message_iter_next)                    \
  F(dbus_message_iter_open_container)          \
  F(dbus_message_iter_recurse)                 \
  F(dbus_message_new_error)                    \
  F(dbus_message_new_method_call)              \
  F(dbus_message_new_method_return)            \
  F(dbus_message_new_signal)                   \
  F(dbus_message_unref)

struct DBusFunctions {
#define DUARELLE_DBUS_POINTER(name) decltype(&::name) name = nullptr;
  DUARELLE_DBUS_FUNCTIONS(DUARELLE_DBUS_POINTER)
#undef DUARELLE_DBUS_POINTER
};

// The functions, loaded at the first call; null where the library or one of them is missing.
const DBusFunctions* LoadDBus();
// The loaded functions (LoadDBus gave them already).
const DBusFunctions& DBus();
