/*
 * Reads and writes registry keys through the ANSI calls of the Win32 API, with every handle held
 * by an object that closes it. OpenKey hands the caller a key that works directly on the registry.
 * WriteValues instead opens its key inside a kernel transaction, sets the values in order and
 * commits at the end, so leaving early undoes what was set. When the root, the transaction calls,
 * the transaction or the key is not to be had, it passes the whole request to the base class
 * before anything is written.
 */
#include "platform/win32/Win32Hive.h"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <optional>
#include <string>

namespace {

// Both the plain and the transacted path open keys with this mask, so they reach the same registry
// view; differing view flags could make one miss what the other wrote.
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
  // Reached only by a value outside the enumeration; OpenKey then returns null and WriteValues
  // turns to the base class.
  return nullptr;
}

// Owns an open key handle and closes it on destruction. Copying is disabled because two copies
// would close the same handle.
class Win32Key : public RegistryKey {
 public:
  explicit Win32Key(HKEY handle) : handle_(handle) {}
  Win32Key(const Win32Key&) = delete;
  Win32Key& operator=(const Win32Key&) = delete;
  ~Win32Key() override { RegCloseKey(handle_); }

  std::optional<RegistryValue> QueryValue(std::string_view name) const override {
    // A string_view need not end in a null character, which the API expects, so the name is copied
    // first.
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
      // Goes in as the buffer's capacity and comes back as the number of bytes stored, so the size
      // asked for must be kept apart from it.
      DWORD read = size;
      const LONG status =
          RegQueryValueExA(handle_, valueName.c_str(), nullptr, &type,
                           size ? reinterpret_cast<BYTE*>(value.data.data()) : nullptr, &read);
      if (status == ERROR_MORE_DATA)
        continue;
      if (status != ERROR_SUCCESS)
        return std::nullopt;
      value.type = type;
      // The value may also have shrunk since the size query: with 10 bytes announced and 6 read,
      // the data is cut to 6.
      value.data.resize(read < size ? read : size);
      return value;
    }
  }

  bool SetValue(std::string_view name, const RegistryValue& value) override {
    return Set(name, value);
  }
  // SetValue forwards here; being const, this can also be called on the const key in WriteValues.
  bool Set(std::string_view name, const RegistryValue& value) const {
    const std::string valueName(name);
    return RegSetValueExA(handle_, valueName.c_str(), 0, value.type,
                          reinterpret_cast<const BYTE*>(value.data.data()),
                          static_cast<DWORD>(value.data.size())) == ERROR_SUCCESS;
  }

 private:
  HKEY handle_;
};

// The transaction manager's calls, looked up at run time: ktmw32.dll exists from Vista on.
struct TransactionCalls {
  using Create = HANDLE(WINAPI*)(LPSECURITY_ATTRIBUTES, LPGUID, DWORD, DWORD, DWORD, DWORD, LPWSTR);
  using Finish = BOOL(WINAPI*)(HANDLE);
  Create create = nullptr;
  Finish commit = nullptr;
  Finish rollback = nullptr;

  // The lookup runs once, on first use, and the library stays loaded because the pointers kept
  // here lead into it.
  static const TransactionCalls& Get() {
    static const TransactionCalls calls = [] {
      TransactionCalls found;
      if (HMODULE ktm = LoadLibraryA("ktmw32.dll")) {
        found.create = reinterpret_cast<Create>(
            reinterpret_cast<void*>(GetProcAddress(ktm, "CreateTransaction")));
        found.commit = reinterpret_cast<Finish>(
            reinterpret_cast<void*>(GetProcAddress(ktm, "CommitTransaction")));
        found.rollback = reinterpret_cast<Finish>(
            reinterpret_cast<void*>(GetProcAddress(ktm, "RollbackTransaction")));
      }
      return found;
    }();
    return calls;
  }
  // All three are required together, since Transaction calls them without checking for null.
  bool Available() const { return create && commit && rollback; }
};

// A transaction, rolled back unless committed.
class Transaction {
 public:
  // Requires calls.Available(), and keeps a reference to the calls, which must outlive the
  // transaction.
  explicit Transaction(const TransactionCalls& calls)
      : calls_(calls), handle_(calls.create(nullptr, nullptr, 0, 0, 0, 0, nullptr)) {}
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  ~Transaction() {
    if (!Valid())
      return;
    if (!committed_)
      calls_.rollback(handle_);
    CloseHandle(handle_);
  }
  bool Valid() const { return handle_ != INVALID_HANDLE_VALUE && handle_ != nullptr; }
  HANDLE Get() const { return handle_; }
  // A failed commit leaves committed_ false, so the destructor still rolls back before closing the
  // handle.
  bool Commit() {
    committed_ = calls_.commit(handle_) != FALSE;
    return committed_;
  }

 private:
  const TransactionCalls& calls_;
  HANDLE handle_;
  bool committed_ = false;
};

// The key opened in `transaction` (made when missing); null when the system offers no
// transacted registry (Wine answers ERROR_CALL_NOT_IMPLEMENTED) or refuses the key.
HKEY OpenTransacted(HKEY parent, const std::string& subKey, const Transaction& transaction,
                    DWORD& disposition) {
  HKEY handle = nullptr;
  if (RegCreateKeyTransactedA(parent, subKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, kAccess,
                              nullptr, &handle, &disposition, transaction.Get(),
                              nullptr) != ERROR_SUCCESS) {
    return nullptr;
  }
  return handle;
}

}  // namespace

std::optional<std::size_t> Win32Hive::WriteValues(RegistryRoot root, std::string_view path,
                                                  bool create,
                                                  const std::vector<NamedValue>& values) {
  const HKEY parent = RootHandle(root);
  const TransactionCalls& calls = TransactionCalls::Get();
  if (!parent || !calls.Available())
    return RegistryHive::WriteValues(root, path, create, values);
  const std::string subKey(path);
  // Declared before the key, so on every return the key is closed first and the transaction is
  // rolled back or closed after it.
  Transaction transaction(calls);
  DWORD disposition = 0;
  const HKEY handle =
      transaction.Valid() ? OpenTransacted(parent, subKey, transaction, disposition) : nullptr;
  if (!handle)
    return RegistryHive::WriteValues(root, path, create, values);
  const Win32Key key(handle);
  // The transacted call always makes a missing key; without `create` that is a refusal, and
  // the key it made goes with the transaction.
  if (!create && disposition == REG_CREATED_NEW_KEY)
    return 0;
  // The result is the index of the refused value. If the second of three is refused, 1 is returned
  // and the first is undone with the transaction.
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (!key.Set(values[i].name, values[i].value))
      return i;
  }
  // A failed commit stores none of the values, so it is reported as a refusal at index 0.
  if (!transaction.Commit())
    return 0;
  return std::nullopt;
}

std::unique_ptr<RegistryKey> Win32Hive::OpenKey(RegistryRoot root, std::string_view path,
                                                bool create) {
  const HKEY parent = RootHandle(root);
  if (!parent)
    return nullptr;
  const std::string subKey(path);
  HKEY handle = nullptr;
  LONG status;
  // The create call also opens a key that already exists; the open call fails on a missing one.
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
