#include "platform/win32/Win32Hive.h"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <optional>
#include <string>

#include "platform/win32/Win32RegistryLock.h"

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

std::optional<RegistryValue> QueryOpen(HKEY handle, const std::string& valueName) {
  // The value may change between the size query and the read; ask again when it grew.
  for (;;) {
    DWORD type = REG_NONE;
    DWORD size = 0;
    if (RegQueryValueExA(handle, valueName.c_str(), nullptr, &type, nullptr, &size) !=
        ERROR_SUCCESS) {
      return std::nullopt;
    }
    RegistryValue value;
    value.data.resize(size);
    DWORD read = size;
    const LONG status =
        RegQueryValueExA(handle, valueName.c_str(), nullptr, &type,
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

bool SetOpen(HKEY handle, std::string_view name, const RegistryValue& value) {
  const std::string valueName(name);
  return RegSetValueExA(handle, valueName.c_str(), 0, value.type,
                        reinterpret_cast<const BYTE*>(value.data.data()),
                        static_cast<DWORD>(value.data.size())) == ERROR_SUCCESS;
}

// An open key handle, closed on destruction.
class OpenHandle {
 public:
  explicit OpenHandle(HKEY handle) : handle_(handle) {}
  OpenHandle(const OpenHandle&) = delete;
  OpenHandle& operator=(const OpenHandle&) = delete;
  ~OpenHandle() {
    if (handle_)
      RegCloseKey(handle_);
  }
  HKEY Get() const { return handle_; }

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

class Win32Hive::Turn {
 public:
  explicit Turn(Win32Hive& hive) : lock_(hive.wait_) {
    hive.heldBy_.reset();
    if (lock_.GaveUp())
      hive.heldBy_ = lock_.Holder();
  }
  bool Held() const { return lock_.Held(); }

 private:
  Win32RegistryLock lock_;
};

class Win32Hive::Key : public RegistryKey {
 public:
  Key(Win32Hive& hive, HKEY handle) : hive_(hive), handle_(handle) {}

  std::optional<RegistryValue> QueryValue(std::string_view name) const override {
    return QueryOpen(handle_.Get(), std::string(name));
  }
  bool SetValue(std::string_view name, const RegistryValue& value) override {
    const Turn turn(hive_);
    if (!turn.Held())
      return false;
    hive_.BeforeValueWrite();
    return SetOpen(handle_.Get(), name, value);
  }

 private:
  Win32Hive& hive_;
  OpenHandle handle_;
};

Win32Hive::Win32Hive() = default;
Win32Hive::~Win32Hive() = default;

std::optional<RegistryHive::ValueSet> Win32Hive::ReadValues(RegistryRoot root,
                                                            std::string_view path,
                                                            const std::vector<std::string>& names) {
  const HKEY parent = RootHandle(root);
  if (!parent)
    return std::nullopt;
  // Every launcher changes the registry only while it holds the lock, so the values read under
  // it are one state. A read that cannot have it reads anyway: it changes nothing.
  const Turn turn(*this);
  HKEY handle = nullptr;
  if (RegOpenKeyExA(parent, std::string(path).c_str(), 0, kAccess, &handle) != ERROR_SUCCESS)
    return std::nullopt;
  const OpenHandle key(handle);
  ValueSet values;
  values.reserve(names.size());
  for (const std::string& name : names)
    values.push_back(QueryOpen(key.Get(), name));
  return values;
}

std::optional<std::size_t> Win32Hive::WriteValues(RegistryRoot root, std::string_view path,
                                                  bool create,
                                                  const std::vector<NamedValue>& values) {
  const HKEY parent = RootHandle(root);
  const Turn turn(*this);
  if (!turn.Held())
    return 0;
  const TransactionCalls& calls = TransactionCalls::Get();
  if (!parent || !calls.Available())
    return RegistryHive::WriteValues(root, path, create, values);
  const std::string subKey(path);
  Transaction transaction(calls);
  DWORD disposition = 0;
  const HKEY handle =
      transaction.Valid() ? OpenTransacted(parent, subKey, transaction, disposition) : nullptr;
  if (!handle)
    return RegistryHive::WriteValues(root, path, create, values);
  const OpenHandle key(handle);
  // The transacted call always makes a missing key; without `create` that is a refusal, and
  // the key it made goes with the transaction.
  if (!create && disposition == REG_CREATED_NEW_KEY)
    return 0;
  for (std::size_t i = 0; i < values.size(); ++i) {
    BeforeValueWrite();
    if (!SetOpen(key.Get(), values[i].name, values[i].value))
      return i;
  }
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
  if (create) {
    const Turn turn(*this);
    if (!turn.Held())
      return nullptr;
    status = RegCreateKeyExA(parent, subKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, kAccess,
                             nullptr, &handle, nullptr);
  } else {
    status = RegOpenKeyExA(parent, subKey.c_str(), 0, kAccess, &handle);
  }
  if (status != ERROR_SUCCESS)
    return nullptr;
  return std::make_unique<Key>(*this, handle);
}
