#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/seams/RegistryHive.h"

// A registry held in memory. It keeps each value's type and raw bytes as given, and can be told
// to refuse what a real registry may refuse: making a key, full access to a key, writing a value.
class MemoryHive : public RegistryHive {
 public:
  MemoryHive();
  ~MemoryHive() override;
  MemoryHive(MemoryHive&&) noexcept;
  MemoryHive& operator=(MemoryHive&&) noexcept;

  std::unique_ptr<RegistryKey> OpenKey(RegistryRoot root, std::string_view path,
                                       bool create) override;
  // Whole: a refusal of the key or of its writes leaves everything as it was.
  std::optional<std::size_t> WriteValues(RegistryRoot root, std::string_view path, bool create,
                                         const std::vector<NamedValue>& values) override;

  // Whole, as everything here is; counted as an open.
  std::optional<ValueSet> ReadValues(RegistryRoot root, std::string_view path,
                                     const std::vector<std::string>& names) override;

  // Direct access for setting up and checking a machine, bypassing every refusal.
  void CreateKey(std::string_view path, RegistryRoot root = RegistryRoot::LocalMachine);
  void PutValue(std::string_view path, std::string_view name, RegistryValue value,
                RegistryRoot root = RegistryRoot::LocalMachine);
  void PutString(std::string_view path, std::string_view name, std::string_view text);
  void PutInteger(std::string_view path, std::string_view name, std::int32_t number);
  void RemoveValue(std::string_view path, std::string_view name,
                   RegistryRoot root = RegistryRoot::LocalMachine);
  void RemoveKey(std::string_view path, RegistryRoot root = RegistryRoot::LocalMachine);
  bool KeyExists(std::string_view path, RegistryRoot root = RegistryRoot::LocalMachine) const;
  std::optional<RegistryValue> Value(std::string_view path, std::string_view name,
                                     RegistryRoot root = RegistryRoot::LocalMachine) const;
  // Names of the values of a key, in the order they were first written.
  std::vector<std::string> ValueNames(std::string_view path,
                                      RegistryRoot root = RegistryRoot::LocalMachine) const;

  // Refusals, each for one key path of HKEY_LOCAL_MACHINE (letter case ignored).
  void RefuseCreate(std::string_view path);
  void RefuseFullAccess(std::string_view path);
  void RefuseWrites(std::string_view path);

  // Every value stored through the hive's seam, as "path\name", in order.
  const std::vector<std::string>& WriteLog() const { return writeLog_; }
  // How many times a key was asked for through OpenKey or ReadValues, whatever the outcome.
  int OpenCount() const { return openCount_; }

 private:
  struct Node;
  class Key;

  Node* Find(RegistryRoot root, std::string_view path) const;
  Node* Make(RegistryRoot root, std::string_view path, bool honourRefusals);
  bool Refused(const std::set<std::string>& refusals, std::string_view path) const;
  bool Write(RegistryRoot root, const std::string& path, std::string_view name,
             const RegistryValue& value);

  std::map<RegistryRoot, std::unique_ptr<Node>> roots_;
  std::set<std::string> refuseCreate_, refuseFullAccess_, refuseWrites_;
  std::vector<std::string> writeLog_;
  int openCount_ = 0;
};
