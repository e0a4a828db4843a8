/*
 * Wraps a vector that keeps strings in the order added, duplicates included. Indexing is
 * unchecked, so the index must be below Count(), and Add or Clear can invalidate references and
 * iterators obtained earlier.
 */
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// An ordered, unsorted list of single-byte strings.
class TStringList {
 public:
  void Add(std::string_view text) { items_.emplace_back(text); }
  void Clear() { items_.clear(); }
  std::size_t Count() const { return items_.size(); }
  bool Empty() const { return items_.empty(); }
  const std::string& operator[](std::size_t index) const { return items_[index]; }
  auto begin() const { return items_.begin(); }
  auto end() const { return items_.end(); }
  const std::vector<std::string>& Items() const { return items_; }

 private:
  std::vector<std::string> items_;
};
