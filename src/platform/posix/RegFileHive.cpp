#include "platform/posix/RegFileHive.h"

#include <optional>
#include <utility>
#include <vector>

#include "platform/posix/RegFileFormat.h"
#include "platform/posix/RegFileStore.h"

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
  RegFileHive& hive_;
  std::vector<std::string> path_;
};

RegFileHive::RegFileHive(std::filesystem::path file) : file_(std::move(file)) {}

RegFileHive::~RegFileHive() = default;

RegFileKey& RegFileHive::Current() {
  // Writers replace the file whole, so reading needs no lock: it sees one version or the next.
  std::string text = ReadRegFile(file_).value_or(std::string());
  if (!loaded_ || text != loadedText_) {
    loaded_ = false;
    machine_ = ParseRegFile(text, file_.string());
    loadedText_ = std::move(text);
    loaded_ = true;
  }
  return machine_;
}

bool RegFileHive::Save() {
  std::string text = FormatRegFile(machine_);
  if (!ReplaceRegFile(file_, text)) {
    loaded_ = false;
    return false;
  }
  loadedText_ = std::move(text);
  return true;
}

std::unique_ptr<RegistryKey> RegFileHive::OpenKey(RegistryRoot root, std::string_view path,
                                                  bool create) {
  if (root != RegistryRoot::LocalMachine)
    return nullptr;
  std::vector<std::string> parts = SplitKeyPath(path);
  for (const std::string& part : parts) {
    if (!StorableName(part))
      return nullptr;
  }
  if (Current().Find(parts))
    return std::make_unique<Key>(*this, std::move(parts));
  if (!create)
    return nullptr;

  const RegFileLock lock(file_);
  if (!lock.Held())
    return nullptr;
  RegFileKey& machine = Current();
  if (!machine.Find(parts)) {
    machine.Make(parts);
    if (!Save())
      return nullptr;
  }
  return std::make_unique<Key>(*this, std::move(parts));
}

std::optional<RegistryValue> RegFileHive::Query(const std::vector<std::string>& path,
                                                std::string_view name) {
  const RegFileKey* key = Current().Find(path);
  if (!key)
    return std::nullopt;
  const RegistryValue* value = key->Value(name);
  if (!value)
    return std::nullopt;
  return *value;
}

bool RegFileHive::Store(const std::vector<std::string>& path, std::string_view name,
                        const RegistryValue& value) {
  if (!StorableName(name))
    return false;
  const RegFileLock lock(file_);
  if (!lock.Held())
    return false;
  RegFileKey* key = Current().Find(path);
  if (!key)
    return false;
  key->SetValue(name, value);
  return Save();
}
