#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ClientValues.h"
#include "editions/Activation.h"
#include "editions/KeyPaths.h"
#include "platform/api/Registry.h"
#include "platform/seams/RegistryHive.h"

// A launcher's registry on which another launcher's import lands right after the first read
// this one makes, as it can when two launchers run at once.
class ImportAfterFirstRead : public RegistryHive {
 public:
  ImportAfterFirstRead(RegistryHive& inner, std::function<void()> import)
      : inner_(inner), import_(std::move(import)) {}

  std::unique_ptr<RegistryKey> OpenKey(RegistryRoot root, std::string_view path,
                                       bool create) override {
    std::unique_ptr<RegistryKey> key = inner_.OpenKey(root, path, create);
    return key ? std::make_unique<Key>(std::move(key), *this) : nullptr;
  }
  std::optional<std::size_t> WriteValues(RegistryRoot root, std::string_view path, bool create,
                                         const std::vector<NamedValue>& values) override {
    return inner_.WriteValues(root, path, create, values);
  }
  std::optional<ValueSet> ReadValues(RegistryRoot root, std::string_view path,
                                     const std::vector<std::string>& names) override {
    std::optional<ValueSet> values = inner_.ReadValues(root, path, names);
    Overlap();
    return values;
  }

  bool Imported() const { return imported_; }

 private:
  class Key : public RegistryKey {
   public:
    Key(std::unique_ptr<RegistryKey> inner, ImportAfterFirstRead& hive)
        : inner_(std::move(inner)), hive_(hive) {}
    std::optional<RegistryValue> QueryValue(std::string_view name) const override {
      std::optional<RegistryValue> value = inner_->QueryValue(name);
      hive_.Overlap();
      return value;
    }
    bool SetValue(std::string_view name, const RegistryValue& value) override {
      return inner_->SetValue(name, value);
    }

   private:
    std::unique_ptr<RegistryKey> inner_;
    ImportAfterFirstRead& hive_;
  };

  void Overlap() {
    if (imported_)
      return;
    imported_ = true;
    import_();
  }

  RegistryHive& inner_;
  std::function<void()> import_;
  bool imported_ = false;
};

// The Latino edition key as one installation's import writes it: every value of its own.
inline std::vector<NamedValue> LatinoImport(const std::string& tag, std::int32_t version) {
  std::vector<NamedValue> values;
  for (const char* name : kClientValues) {
    if (std::string_view(name) == "Version")
      values.push_back({name, IntegerData(version)});
    else
      values.push_back({name, TextData(tag + " " + name)});
  }
  values.push_back({"Url_Signup", TextData(tag + " Url_Signup")});
  return values;
}

// A click on Latino in `click` (a launcher's registry), while `other` (another launcher's, on
// the same data) imports Latino again from a moved installation right after the click's first
// read: the client's key must be wholly one of the two imports, here the first, read before.
inline void ExpectTheClientKeyWholeAcrossAnImport(RegistryHive& click, RegistryHive& other) {
  const std::string latino = EditionsKeyPath + "\\Latino";
  {
    TRegistry setup(click);
    setup.SetRootKey(HKEY_LOCAL_MACHINE);
    setup.WriteValues(latino, true, LatinoImport("first", 427));
    setup.WriteValues(ActiveKeyPath, true, {{"Version", IntegerData(400)}});
  }
  ImportAfterFirstRead overlapped(click, [&other, &latino] {
    TRegistry importing(other);
    importing.SetRootKey(HKEY_LOCAL_MACHINE);
    importing.WriteValues(latino, true, LatinoImport("second", 432));
  });

  ActivateEdition(overlapped, Edition::Latino);

  ASSERT_TRUE(overlapped.Imported());
  TRegistry active(click);
  active.SetRootKey(HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(active.OpenKey(ActiveKeyPath, false));
  for (const NamedValue& value : LatinoImport("first", 427)) {
    if (value.name != "Url_Signup") {
      EXPECT_EQ(active.GetData(value.name), value.value) << value.name;
    }
  }
}
