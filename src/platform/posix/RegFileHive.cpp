#include "platform/posix/RegFileHive.h"
#include "platform/posix/RegFileWrite.h"

#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

#include "platform/posix/RegFileFormat.h"

// A handle on a key's path: each call finds the key in the file as it is then.
class RegFileHive::Key : public RegistryKey {
 public:
  Key(RegFileHive& hive, std::vector<std::string> path) : hive_(hive), path_(std::move(path)) {}

  std::optional<RegistryValue> QueryValue(std::string_view name) const override {
    return hive_.Query(path_, name);
  }
  bool SetValue(std::string_view name, const RegistryValue& value) override {
    return hive_.Store(path_, name, value);
  }

 private:
  // A plain reference: the hive must outlive the keys it hands out.
  RegFileHive& hive_;
  std::vector<std::string> path_;
};

RegFileHive::RegFileHive(std::filesystem::path file) : file_(std::move(file)) {}

RegFileHive::~RegFileHive() = default;

RegFileKey& RegFileHive::Current() {
  // Writers replace the file whole, so reading needs no lock: it sees one version or the next.
  std::optional<OpenedRegFile> opened = OpenRegFile(file_);
  // Set before the cache test, so each call refreshes it; a missing file counts as writable.
  readOnly_ = opened && opened->ReadOnly();
  if (!opened) {
    // valid_ without loaded_ means the empty tree for a missing file is already in place.
    if (!valid_ || loaded_) {
      machine_ = ParseRegFile("", file_.string());
      loaded_.reset();
      valid_ = true;
    }
    return machine_;
  }
  if (valid_ && loaded_ && loaded_->stamp == opened->stamp)
    return machine_;
  // Reading or parsing may throw with the old tree still in machine_; cleared first, this makes
  // the next call read again instead of trusting that tree.
  valid_ = false;
  // Read as it comes, so that a large file is never held whole beside its tree.
  RegFileReader reader(file_.string());
  ReadRegFile(*opened, file_, [&reader](std::string_view block) { reader.Feed(block); });
  machine_ = reader.Finish();
  loaded_ = std::move(opened);
  valid_ = true;
  return machine_;
}

void RegFileHive::TellReadOnly() {
  if (toldReadOnly_)
    return;
  toldReadOnly_ = true;
  // Drops the file type bits: 0100444 is shown as 0444.
  const unsigned mode = loaded_ ? loaded_->mode & 07777 : 0;
  std::fprintf(stderr,
               "duarelle: %s is read-only (mode %04o): its keys open for reading only and every "
               "write is refused\n",
               file_.c_str(), mode);
}

bool RegFileHive::Write(const std::function<Change(RegFileKey& machine)>& change) {
  heldBy_.reset();
  const std::optional<std::filesystem::path> target = WriteTarget(file_);
  if (!target)
    return false;
  // Only the registry's own folder is made here, never the folder a link points into.
  const RegFileLock lock(FolderOf(*target), *target == file_, file_, wait_);
  if (lock.GaveUp())
    heldBy_ = lock.Holder();
  if (!lock.Held())
    return false;
  RegFileKey& machine = Current();
  if (readOnly_) {
    TellReadOnly();
    return false;
  }
  switch (change(machine)) {
    case Change::Refused:
      return false;
    case Change::None:
      return !loaded_ || SyncRegFile(*loaded_, *target, lock);
    case Change::Made:
      return Save(*target, lock);
  }
  return false;
}

bool RegFileHive::Save(const std::filesystem::path& target, const RegFileLock& lock) {
  std::optional<OpenedRegFile> written = ReplaceRegFile(
      target,
      [this](const std::function<bool(std::string_view)>& put) {
        return FormatRegFile(machine_, put);
      },
      lock);
  if (!written) {
    // machine_ already holds the change that failed, so it must not be served again.
    valid_ = false;
    loaded_.reset();
    return false;
  }
  // Its stamp was taken after the rename, so the next Current() matches it and does not parse our
  // own write.
  loaded_ = std::move(written);
  return true;
}

std::optional<std::vector<std::string>> RegFileHive::KeyPath(RegistryRoot root,
                                                             std::string_view path) {
  if (root != RegistryRoot::LocalMachine)
    return std::nullopt;
  std::vector<std::string> parts = SplitKeyPath(path);
  if (parts.size() > kMaxKeyDepth)
    return std::nullopt;
  for (const std::string& part : parts) {
    if (!StorableName(part))
      return std::nullopt;
  }
  return parts;
}

std::unique_ptr<RegistryKey> RegFileHive::OpenKey(RegistryRoot root, std::string_view path,
                                                  bool create) {
  std::optional<std::vector<std::string>> keyPath = KeyPath(root, path);
  if (!keyPath)
    return nullptr;
  std::vector<std::string> parts = std::move(*keyPath);
  const bool exists = Current().Find(parts) != nullptr;
  if (readOnly_) {
    TellReadOnly();
    return nullptr;
  }
  if (exists)
    return std::make_unique<Key>(*this, std::move(parts));
  if (!create)
    return nullptr;
  const bool made = Write([&parts](RegFileKey& machine) {
    if (machine.Find(parts))
      return Change::None;
    machine.Make(parts);
    return Change::Made;
  });
  if (!made)
    return nullptr;
  return std::make_unique<Key>(*this, std::move(parts));
}

std::optional<RegistryHive::ValueSet> RegFileHive::ReadValues(
    RegistryRoot root, std::string_view path, const std::vector<std::string>& names) {
  const std::optional<std::vector<std::string>> parts = KeyPath(root, path);
  if (!parts)
    return std::nullopt;
  const RegFileKey* key = Current().Find(*parts);
  if (readOnly_) {
    TellReadOnly();
    return std::nullopt;
  }
  if (!key)
    return std::nullopt;
  ValueSet values;
  values.reserve(names.size());
  for (const std::string& name : names) {
    const RegistryValue* value = key->Value(name);
    values.push_back(value ? std::optional<RegistryValue>(*value) : std::nullopt);
  }
  return values;
}

std::optional<RegistryValue> RegFileHive::Query(const std::vector<std::string>& path,
                                                std::string_view name) {
  const RegFileKey* key = Current().Find(path);
  if (!key)
    return std::nullopt;
  const RegistryValue* value = key->Value(name);
  if (!value)
    return std::nullopt;
  // Returned as a copy, because a later refresh replaces the tree that the pointer leads into.
  return *value;
}

bool RegFileHive::Store(const std::vector<std::string>& path, std::string_view name,
                        const RegistryValue& value) {
  if (!StorableName(name))
    return false;
  return Write([&](RegFileKey& machine) {
    RegFileKey* key = machine.Find(path);
    // A key that has vanished since it was opened is not made again.
    if (!key)
      return Change::Refused;
    if (const RegistryValue* stored = key->Value(name); stored && *stored == value)
      return Change::None;
    key->SetValue(name, value);
    return Change::Made;
  });
}

std::optional<std::size_t> RegFileHive::WriteValues(RegistryRoot root, std::string_view path,
                                                    bool create,
                                                    const std::vector<NamedValue>& values) {
  const std::optional<std::vector<std::string>> keyPath = KeyPath(root, path);
  if (!keyPath)
    return 0;
  const std::vector<std::string>& parts = *keyPath;
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (!StorableName(values[i].name))
      return i;
  }
  const bool stored = Write([&](RegFileKey& machine) {
    RegFileKey* key = machine.Find(parts);
    if (!key && !create)
      return Change::Refused;
    Change change = Change::None;
    if (!key) {
      key = &machine.Make(parts);
      change = Change::Made;
    }
    for (const NamedValue& value : values) {
      if (const RegistryValue* old = key->Value(value.name); old && *old == value.value)
        continue;
      key->SetValue(value.name, value.value);
      change = Change::Made;
    }
    return change;
  });
  if (!stored)
    return 0;
  return std::nullopt;
}
