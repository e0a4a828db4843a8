#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "faults/FaultPlan.h"
#include "platform/seams/RegistryHive.h"

// A registry that counts its opens and writes and fails the one its plan names: the open finds
// no key (as for a missing key or one without full access), the write is refused. Reads pass
// through: a read has no failure of its own to give (a value that cannot be read is a missing
// value, which the detection and activation tests cover). It also counts the keys open.
class FaultyHive : public RegistryHive {
 public:
  FaultyHive(RegistryHive& inner, FaultPlan& plan) : inner_(inner), plan_(plan) {}

  std::unique_ptr<RegistryKey> OpenKey(RegistryRoot root, std::string_view path,
                                       bool create) override {
    if (plan_.Fails(std::string(create ? "create " : "open ") + std::string(path)))
      return nullptr;
    std::unique_ptr<RegistryKey> key = inner_.OpenKey(root, path, create);
    if (!key)
      return nullptr;
    return std::make_unique<Key>(std::move(key), std::string(path), plan_, keys_);
  }

  // A whole write counts its open (or create) and then each of its values, as the same steps
  // taken one by one would; the first that fails refuses the whole.
  std::optional<std::size_t> WriteValues(RegistryRoot root, std::string_view path, bool create,
                                         const std::vector<NamedValue>& values) override {
    if (plan_.Fails(std::string(create ? "create " : "open ") + std::string(path)))
      return 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (plan_.Fails("write " + std::string(path) + "\\" + values[i].name))
        return i;
    }
    return inner_.WriteValues(root, path, create, values);
  }

  std::optional<ValueSet> ReadValues(RegistryRoot root, std::string_view path,
                                     const std::vector<std::string>& names) override {
    return inner_.ReadValues(root, path, names);
  }
  std::optional<std::string> HeldBy() const override { return inner_.HeldBy(); }

  int OpenKeys() const { return keys_.open; }

 private:
  class Key : public RegistryKey {
   public:
    Key(std::unique_ptr<RegistryKey> inner, std::string path, FaultPlan& plan, OpenCount& keys)
        : inner_(std::move(inner)), path_(std::move(path)), plan_(plan), keys_(keys) {
      ++keys_.open;
    }
    ~Key() override { --keys_.open; }

    std::optional<RegistryValue> QueryValue(std::string_view name) const override {
      return inner_->QueryValue(name);
    }
    bool SetValue(std::string_view name, const RegistryValue& value) override {
      if (plan_.Fails("write " + path_ + "\\" + std::string(name)))
        return false;
      return inner_->SetValue(name, value);
    }

   private:
    std::unique_ptr<RegistryKey> inner_;
    std::string path_;
    FaultPlan& plan_;
    OpenCount& keys_;
  };

  RegistryHive& inner_;
  FaultPlan& plan_;
  OpenCount keys_;
};
