#include "platform/Wildcard.h"

#include <algorithm>
#include <array>

namespace {

// Windows-1252 upper case, as file names compare on Windows.
char UpperFileChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  if (u >= 'a' && u <= 'z')
    return static_cast<char>(u - 0x20);
  if (u >= 0xE0 && u <= 0xFE && u != 0xF7)
    return static_cast<char>(u - 0x20);
  switch (u) {
    case 0x9A:  // š
      return '\x8A';
    case 0x9C:  // œ
      return '\x8C';
    case 0x9E:  // ž
      return '\x8E';
    case 0xFF:  // ÿ
      return '\x9F';
    default:
      return c;
  }
}

// File names are at most this long; longer ones are matched with positions on the heap.
constexpr std::size_t kShortName = 512;

}  // namespace

SearchPattern SplitSearchPattern(std::string_view pattern) {
  const std::size_t slash = pattern.rfind('\\');
  if (slash == std::string_view::npos)
    return {};
  return {pattern.substr(0, slash + 1), pattern.substr(slash + 1)};
}

// The pattern as the directory search really matches it: '?' matches nothing before a dot or
// the end; a dot before a wildcard or at the end also matches the end of a name; a star before a
// dot stops at the name's last dot.
Wildcard::Wildcard(std::string_view pattern) : empty_(pattern.empty()) {
  if (pattern.size() >= 3 && pattern.substr(pattern.size() - 3) == "*.*")
    pattern.remove_suffix(2);  // "*.*" at the end is every name
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    const char next = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
    const bool atEnd = i + 1 == pattern.size();
    if (c == '?')
      elements_.push_back({Token::DosOne, 0});
    else if (c == '*')
      elements_.push_back({next == '.' ? Token::DosStar : Token::Star, 0});
    else if (c == '.' && (atEnd || next == '?' || next == '*'))
      elements_.push_back({Token::DosDot, 0});
    else
      elements_.push_back({Token::Literal, UpperFileChar(c)});
    literalOnly_ = literalOnly_ && elements_.back().token == Token::Literal;
  }
}

bool Wildcard::Matches(std::string_view name) const {
  if (empty_ || name.empty())
    return false;
  const std::size_t length = name.size();
  if (literalOnly_) {
    if (length != elements_.size())
      return false;
    for (std::size_t i = 0; i < length; ++i) {
      if (UpperFileChar(name[i]) != elements_[i].literal)
        return false;
    }
    return true;
  }
  const std::size_t lastDot = name.rfind('.');

  // The name positions that the pattern read so far can have reached.
  std::array<char, 2 * (kShortName + 1)> local{};
  std::vector<char> heap;
  char* reached = local.data();
  if (length > kShortName) {
    heap.assign(2 * (length + 1), 0);
    reached = heap.data();
  }
  char* next = reached + length + 1;
  reached[0] = 1;
  for (const Element& element : elements_) {
    std::fill(next, next + length + 1, 0);
    bool any = false;
    for (std::size_t i = 0; i <= length; ++i) {
      if (!reached[i])
        continue;
      const bool atEnd = i == length;
      switch (element.token) {
        case Token::Literal:
          if (!atEnd && UpperFileChar(name[i]) == element.literal)
            next[i + 1] = 1;
          break;
        case Token::DosOne:
          if (atEnd || name[i] == '.')
            next[i] = 1;
          else
            next[i + 1] = 1;
          break;
        case Token::DosDot:
          if (atEnd)
            next[i] = 1;
          else if (name[i] == '.')
            next[i + 1] = 1;
          break;
        case Token::Star:
          std::fill(next + i, next + length + 1, 1);
          break;
        case Token::DosStar: {
          const std::size_t limit =
              (lastDot != std::string_view::npos && lastDot >= i) ? lastDot : length;
          std::fill(next + i, next + limit + 1, 1);
          break;
        }
      }
    }
    for (std::size_t i = 0; i <= length; ++i)
      any = any || next[i];
    if (!any)
      return false;
    std::swap(reached, next);
  }
  return reached[length] != 0;
}

bool MatchesWildcard(std::string_view pattern, std::string_view name) {
  return Wildcard(pattern).Matches(name);
}

bool SameFileName(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (UpperFileChar(a[i]) != UpperFileChar(b[i]))
      return false;
  }
  return true;
}
