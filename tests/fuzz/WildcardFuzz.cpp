// A name pattern and a name, matched by the drive search's matcher and by a plain backtracking
// matcher written from the rules the directory search follows: they must agree.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Wildcard.h"

namespace {

// Windows-1252 letters and their capitals, beyond ASCII.
unsigned char Capital(unsigned char c) {
  if (c >= 'a' && c <= 'z')
    return c - ('a' - 'A');
  static constexpr unsigned char kPairs[][2] = {
      {0x9A, 0x8A}, {0x9C, 0x8C}, {0x9E, 0x8E}, {0xFF, 0x9F}};
  for (const auto& pair : kPairs) {
    if (c == pair[0])
      return pair[1];
  }
  // à..þ map to À..Þ, except ÷, which has no capital.
  if (c >= 0xE0 && c != 0xF7 && c != 0xFF)
    return c - 0x20;
  return c;
}

class Reference {
 public:
  Reference(std::string_view pattern, std::string_view name) : pattern_(pattern), name_(name) {
    // "*.*" at the end stands for any name, with or without a dot.
    if (pattern_.size() >= 3 && pattern_.substr(pattern_.size() - 3) == "*.*")
      pattern_.remove_suffix(2);
    lastDot_ = name_.rfind('.');
    memo_.assign((pattern_.size() + 1) * (name_.size() + 1), -1);
  }

  bool Matches() { return !pattern_.empty() && !name_.empty() && At(0, 0); }

 private:
  bool At(std::size_t p, std::size_t n) {
    signed char& known = memo_[p * (name_.size() + 1) + n];
    if (known < 0)
      known = Decide(p, n) ? 1 : 0;
    return known == 1;
  }

  bool Decide(std::size_t p, std::size_t n) {
    if (p == pattern_.size())
      return n == name_.size();
    const char c = pattern_[p];
    const bool nameLeft = n < name_.size();
    const char next = p + 1 < pattern_.size() ? pattern_[p + 1] : '\0';
    if (c == '?') {
      // One character; none at a dot or at the end of the name.
      if (!nameLeft || name_[n] == '.')
        return At(p + 1, n);
      return At(p + 1, n + 1);
    }
    if (c == '*') {
      // Before a dot, a star runs no further than the name's last dot.
      std::size_t last = name_.size();
      if (next == '.' && lastDot_ != std::string_view::npos && lastDot_ >= n)
        last = lastDot_;
      for (std::size_t end = n; end <= last; ++end) {
        if (At(p + 1, end))
          return true;
      }
      return false;
    }
    if (c == '.' && (p + 1 == pattern_.size() || next == '?' || next == '*')) {
      // Such a dot also matches the end of the name.
      if (!nameLeft)
        return At(p + 1, n);
      return name_[n] == '.' && At(p + 1, n + 1);
    }
    return nameLeft &&
           Capital(static_cast<unsigned char>(c)) ==
               Capital(static_cast<unsigned char>(name_[n])) &&
           At(p + 1, n + 1);
  }

  std::string_view pattern_, name_;
  std::size_t lastDot_;
  std::vector<signed char> memo_;
};

}  // namespace

// The first byte says how many of the following bytes are the pattern; the rest is the name.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0)
    return 0;
  const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::size_t split = std::min<std::size_t>(data[0], rest.size());
  const std::string_view pattern = rest.substr(0, split);
  const std::string_view name = rest.substr(split);
  if (MatchesWildcard(pattern, name) != Reference(pattern, name).Matches())
    std::abort();
  return 0;
}
