// The whole write a registry without transactions gets (Wine's, and any Windows whose
// transacted calls fail): the values stored one by one and, after a refusal, those replaced put
// back as they were.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "platform/memory/MemoryHive.h"

namespace {

using namespace std::string_literals;

// A registry that keeps the seam's own one-by-one write and refuses to store one value name.
class RefusingOneName : public RegistryHive {
 public:
  RefusingOneName(MemoryHive& inner, std::string refused)
      : inner_(inner), refused_(std::move(refused)) {}

  std::unique_ptr<RegistryKey> OpenKey(RegistryRoot root, std::string_view path,
                                       bool create) override {
    std::unique_ptr<RegistryKey> key = inner_.OpenKey(root, path, create);
    return key ? std::make_unique<Key>(std::move(key), refused_) : nullptr;
  }

 private:
  class Key : public RegistryKey {
   public:
    Key(std::unique_ptr<RegistryKey> inner, const std::string& refused)
        : inner_(std::move(inner)), refused_(refused) {}
    std::optional<RegistryValue> QueryValue(std::string_view name) const override {
      return inner_->QueryValue(name);
    }
    bool SetValue(std::string_view name, const RegistryValue& value) override {
      return name != refused_ && inner_->SetValue(name, value);
    }

   private:
    std::unique_ptr<RegistryKey> inner_;
    const std::string& refused_;
  };

  MemoryHive& inner_;
  std::string refused_;
};

RegistryValue Text(const std::string& text) {
  return {RegType::Sz, text + '\0'};
}

TEST(OneByOneWrite, ARefusalInTheMiddlePutsBackWhatWasReplacedAndSaysWhere) {
  const std::string key = "Software\\Kelvora\\SkarrowWC";
  MemoryHive memory;
  memory.PutValue(key, "Location", Text("C:\\Old\\"));
  memory.PutValue(key, "IP", Text("old broker"));
  memory.PutValue(key, "Url_Fetch", Text("old fetch"));
  RefusingOneName hive(memory, "IP");

  const std::optional<std::size_t> refused =
      hive.WriteValues(RegistryRoot::LocalMachine, key, false,
                       {{"Location", Text("C:\\New\\")},
                        {"BuddyIP", Text("new buddy")},
                        {"IP", Text("new broker")},
                        {"Url_Fetch", Text("new fetch")}});

  EXPECT_EQ(refused, std::optional<std::size_t>(2));
  EXPECT_EQ(memory.Value(key, "Location"), Text("C:\\Old\\"));
  EXPECT_EQ(memory.Value(key, "IP"), Text("old broker"));
  EXPECT_EQ(memory.Value(key, "Url_Fetch"), Text("old fetch"));
  // A value that was missing has nothing to be put back as: it stays written.
  EXPECT_EQ(memory.Value(key, "BuddyIP"), Text("new buddy"));
}

TEST(OneByOneWrite, AWholeSetIsStoredAndAMissingKeyIsRefusedAtTheFirstValue) {
  MemoryHive memory;
  RefusingOneName hive(memory, "Nothing");
  EXPECT_EQ(hive.WriteValues(RegistryRoot::LocalMachine, "Software\\Missing", false,
                             {{"Location", Text("C:\\")}}),
            std::optional<std::size_t>(0));
  EXPECT_FALSE(memory.KeyExists("Software\\Missing"));
  EXPECT_EQ(hive.WriteValues(RegistryRoot::LocalMachine, "Software\\Made", true,
                             {{"Location", Text("C:\\")}, {"IP", Text("broker")}}),
            std::nullopt);
  EXPECT_EQ(memory.Value("Software\\Made", "IP"), Text("broker"));
}

}  // namespace
