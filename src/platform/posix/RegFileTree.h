#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/RegistryHive.h"
#include "platform/TextCase.h"

// Positions in a list of named entries by their names, ASCII letter case ignored. It is made
// again whenever it no longer counts as many entries as the list.
class NameIndex {
 public:
  // The position of `name` among `count` entries whose names `nameAt(i)` gives.
  template <typename NameAt>
  std::optional<std::size_t> Find(std::string_view name, std::size_t count, NameAt nameAt) const {
    if (positions_.size() != count) {
      positions_.clear();
      for (std::size_t i = 0; i < count; ++i)
        positions_.emplace(UpperAsciiCopy(nameAt(i)), i);
    }
    const auto found = positions_.find(UpperAsciiCopy(name));
    if (found == positions_.end())
      return std::nullopt;
    return found->second;
  }
  // Records the entry about to be added at `position`.
  void Add(std::string_view name, std::size_t position) {
    positions_.emplace(UpperAsciiCopy(name), position);
  }

 private:
  mutable std::unordered_map<std::string, std::size_t> positions_;
};

// One key of the registry file with everything below it, in the order it was made. Names keep
// the case they were made with and are looked up ignoring ASCII letter case, in constant time
// however many siblings a key or a value has.
struct RegFileKey {
  std::string name;
  // Add values through SetValue and children through Make, which keep the indexes.
  std::vector<std::pair<std::string, RegistryValue>> values;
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
  std::optional<std::size_t> ValuePosition(std::string_view valueName) const;

  NameIndex childIndex_;
  NameIndex valueIndex_;
};

// Splits a backslash-separated key path; empty parts (doubled or outer backslashes) are dropped.
std::vector<std::string> SplitKeyPath(std::string_view path);
