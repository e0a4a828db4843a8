#include "platform/win32/Win32Hive.h"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>

namespace {

constexpr REGSAM kAccess = KEY_ALL_ACCESS | KEY_WOW64_32KEY;

HKEY RootHandle(RegistryRoot root) {
  switch (root) {
    case RegistryRoot::ClassesRoot:
      return HKEY_CLASSES_ROOT;
    case RegistryRoot::CurrentUser:
      return HKEY_CURRENT_USER;
    case RegistryRoot::LocalMachine:
      return HKEY_LOCAL_MACHINE;
    case RegistryRoot::Users:
      return HKEY_USERS;
    case RegistryRoot::CurrentConfig:
      return HKEY_CURRENT_CONFIG;
  }
  return nullptr;
}

class Win32Key : public RegistryKey {
 public:
  explicit Win32Key(HKEY handle) : handle_(handle) {}
  Win32Key(const Win32Key&) = delete;
  Win32Key& operator=(const Win32Key&) = delete;
  ~Win32Key() override { RegCloseKey(handle_); }

  std::optional<RegistryValue> QueryValue(std::string_view name) const override {
    const std::string valueName(name);
    // The value may change between the size query and the read; ask again when it grew.
    for (;;) {
      DWORD type = REG_NONE;
      DWORD size = 0;
      if (RegQueryValueExA(handle_, valueName.c_str(), nullptr, &type, nullptr, &size) !=
          ERROR_SUCCESS) {
        return std::nullopt;
      }
      RegistryValue value;
      value.data.resize(size);
      DWORD read = size;
      const LONG status =
          RegQueryValueExA(handle_, valueName.c_str(), nullptr, &type,
                           size ? reinterpret_cast<BYTE*>(value.data.data()) : nullptr, &read);
      if (status == ERROR_MORE_DATA)
        continue;
      if (status != ERROR_SUCCESS)
        return std::nullopt;
      value.type = type;
      value.data.resize(read < size ? read : size);
      return value;
    }
  }

  bool SetValue(std::string_view name, const RegistryValue& value) override {
    const std::string valueName(name);
    return RegSetValueExA(handle_, valueName.c_str(), 0, value.type,
                          reinterpret_cast<const BYTE*>(value.data.data()),
                          static_cast<DWORD>(value.data.size())) == ERROR_SUCCESS;
  }

 private:
  HKEY handle_;
};

}  // namespace

std::unique_ptr<RegistryKey> Win32Hive::OpenKey(RegistryRoot root, std::string_view path,
                                                bool create) {
  const HKEY parent = RootHandle(root);
  if (!parent)
    return nullptr;
  const std::string subKey(path);
  HKEY handle = nullptr;
  LONG status;
  if (create) {
    status = RegCreateKeyExA(parent, subKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, kAccess,
                             nullptr, &handle, nullptr);
  } else {
    status = RegOpenKeyExA(parent, subKey.c_str(), 0, kAccess, &handle);
  }
  if (status != ERROR_SUCCESS)
    return nullptr;
  return std::make_unique<Win32Key>(handle);
}
