#include "platform/atspi/DBusLibrary.h"

#include <dlfcn.h>

namespace {

DBusFunctions* Load() {
  // Kept loaded for the process's life, as the connections it makes.
  void* library = dlopen("libdbus-1.so.3", RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    return nullptr;
  }
  static DBusFunctions functions;
  bool complete = true;
#define DUARELLE_DBUS_LOOKUP(name)                                             \
  functions.name = reinterpret_cast<decltype(&::name)>(dlsym(library, #name)); \
  complete = complete && functions.name != nullptr;
  DUARELLE_DBUS_FUNCTIONS(DUARELLE_DBUS_LOOKUP)
#undef DUARELLE_DBUS_LOOKUP
  return complete ? &functions : nullptr;
}

}  // namespace

const DBusFunctions* LoadDBus() {
  static const DBusFunctions* const loaded = Load();
  return loaded;
}

const DBusFunctions& DBus() {
  return *LoadDBus();
}
