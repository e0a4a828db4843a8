#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/RegistryHive.h"

// One key of the registry file with everything below it, in the order it was made. Names keep
// the case they were made with and are looked up ignoring ASCII letter case; a child is found
// in constant time, however many siblings it has.
struct RegFileKey {
  std::string name;
  std::vector<std::pair<std::string, RegistryValue>> values;
  // Add children through Make, which keeps the index.
  std::vector<RegFileKey> children;

  RegFileKey* Child(std::string_view childName);
  const RegFileKey* Child(std::string_view childName) const;
  // The key at `path` below this one, or null.
  RegFileKey* Find(const std::vector<std::string>& path);
  // The key at `path`, made with every missing key on the way.
  RegFileKey& Make(const std::vector<std::string>& path);

  const RegistryValue* Value(std::string_view valueName) const;
  // Replacing a value keeps the name it was first stored under.
  void SetValue(std::string_view valueName, RegistryValue value);

 private:
  // Position in `children` by upper-cased name; made again when it no longer matches them.
  mutable std::unordered_map<std::string, std::size_t> childIndex_;
};

// Splits a backslash-separated key path; empty parts (doubled or outer backslashes) are dropped.
std::vector<std::string> SplitKeyPath(std::string_view path);
