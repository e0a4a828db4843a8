#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/rules/TextCase.h"
#include "platform/seams/RegistryHive.h"

// Positions in a list of named entries by their names, ASCII letter case ignored. A short list
// is searched; a long one gets a table of positions, made when first needed and brought up to
// date with the entries added since whenever it is asked. Entries are only ever added.
class NameIndex {
 public:
  NameIndex() = default;
  // The table is only a cache of the list: a copy makes its own when needed.
  NameIndex(const NameIndex&) {}
  NameIndex& operator=(const NameIndex&) {
    table_.reset();
    return *this;
  }
  NameIndex(NameIndex&&) noexcept = default;
  NameIndex& operator=(NameIndex&&) noexcept = default;

  // The position of `name` among `count` entries whose names `nameAt(i)` gives.
  template <typename NameAt>
  std::optional<std::size_t> Find(std::string_view name, std::size_t count, NameAt nameAt) const {
    if (count <= kSearched) {
      for (std::size_t i = 0; i < count; ++i) {
        if (SameTextAscii(nameAt(i), name))
          return i;
      }
      return std::nullopt;
    }
    if (!table_ || table_->hashes.size() > count)
      table_ = std::make_unique<Table>();
    while (table_->hashes.size() < count)
      table_->Insert(HashOf(nameAt(table_->hashes.size())));
    const std::vector<std::uint32_t>& slots = table_->slots;
    const std::size_t mask = slots.size() - 1;
    const std::size_t hash = HashOf(name);
    const auto hash32 = static_cast<std::uint32_t>(hash);
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
      if (slots[slot] == 0)
        return std::nullopt;
      // The hash is looked at first: the names lie elsewhere in memory.
      const std::size_t position = slots[slot] - 1;
      if (table_->hashes[position] == hash32 && SameTextAscii(nameAt(position), name))
        return position;
    }
  }

 private:
  static constexpr std::size_t kSearched = 8;

  static std::size_t HashOf(std::string_view name) {
    std::uint64_t hash = 14695981039346656037ull;
    for (char c : name) {
      hash ^= static_cast<unsigned char>(UpperAscii(c));
      hash *= 1099511628211ull;
    }
    // Mixed so that names differing only in their last letters spread over the slots.
    hash ^= hash >> 33;
    hash *= 0xff51afd7ed558ccdull;
    hash ^= hash >> 33;
    return static_cast<std::size_t>(hash);
  }
  // Slots hold position + 1 (0 is free) and are kept at most half full.
  struct Table {
    std::vector<std::uint32_t> slots;
    std::vector<std::uint32_t> hashes;  // of each entry, in order, to grow without the names

    void Insert(std::size_t hash) {
      if (2 * (hashes.size() + 1) > slots.size()) {
        slots.assign(std::max<std::size_t>(32, 2 * slots.size()), 0);
        for (std::size_t i = 0; i < hashes.size(); ++i)
          Place(hashes[i], static_cast<std::uint32_t>(i + 1));
      }
      hashes.push_back(static_cast<std::uint32_t>(hash));
      Place(hash, static_cast<std::uint32_t>(hashes.size()));
    }
    void Place(std::size_t hash, std::uint32_t entry) {
      const std::size_t mask = slots.size() - 1;
      std::size_t slot = hash & mask;
      while (slots[slot] != 0)
        slot = (slot + 1) & mask;
      slots[slot] = entry;
    }
  };

  mutable std::unique_ptr<Table> table_;
};

// The comment lines of a key's section, kept so that a rewrite of the file leaves them where
// they were: before the section's header, before one of its values, or after its last value
// (the end of the file). Keys without comments, nearly all of them, hold nothing.
class KeyComments {
 public:
  struct Lines {
    std::vector<std::string> beforeHeader;
    std::vector<std::pair<std::size_t, std::string>> beforeValue;  // by position, in order
    std::vector<std::string> atEnd;
  };

  KeyComments() = default;
  KeyComments(const KeyComments& other)
      : lines_(other.lines_ ? std::make_unique<Lines>(*other.lines_) : nullptr) {}
  KeyComments& operator=(const KeyComments& other) {
    lines_ = other.lines_ ? std::make_unique<Lines>(*other.lines_) : nullptr;
    return *this;
  }
  KeyComments(KeyComments&&) noexcept = default;
  KeyComments& operator=(KeyComments&&) noexcept = default;

  // Nothing when the key has no comments.
  const Lines* Get() const { return lines_.get(); }
  Lines& Make() {
    if (!lines_)
      lines_ = std::make_unique<Lines>();
    return *lines_;
  }

 private:
  std::unique_ptr<Lines> lines_;
};

// One key of the registry file with everything below it, in the order it was made. Names keep
// the case they were made with and are looked up ignoring ASCII letter case, in constant time
// however many siblings a key or a value has.
struct RegFileKey {
  std::string name;
  // Add values through SetValue and children through Make, which keep the indexes.
  std::vector<std::pair<std::string, RegistryValue>> values;
  std::vector<RegFileKey> children;
  KeyComments comments;

  RegFileKey* Child(std::string_view childName);
  const RegFileKey* Child(std::string_view childName) const;
  // The key at `path` below this one, or null.
  RegFileKey* Find(const std::vector<std::string>& path);
  // The key at `path`, made with every missing key on the way.
  RegFileKey& Make(const std::vector<std::string>& path);

  const RegistryValue* Value(std::string_view valueName) const;
  // Replacing a value keeps the name it was first stored under and its place; gives the place.
  std::size_t SetValue(std::string_view valueName, RegistryValue value);

 private:
  std::optional<std::size_t> ValuePosition(std::string_view valueName) const;

  NameIndex childIndex_;
  NameIndex valueIndex_;
};

// Splits a backslash-separated key path; empty parts (doubled or outer backslashes) are dropped.
std::vector<std::string> SplitKeyPath(std::string_view path);
