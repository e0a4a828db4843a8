#include "platform/rules/Wildcard.h"

#include <algorithm>
#include <vector>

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

// The pattern as the directory search really matches it: '?' matches nothing before a dot or
// the end; a dot before a wildcard or at the end also matches the end of a name; a star before a
// dot stops at the name's last dot.
enum class Token : char { Literal, Star, One, DosStar, DosOne, DosDot };
struct Element {
  Token token;
  char literal;
};

std::vector<Element> Compile(std::string_view pattern) {
  std::vector<Element> elements;
  if (pattern.size() >= 3 && pattern.substr(pattern.size() - 3) == "*.*")
    pattern.remove_suffix(2);  // "*.*" at the end is every name
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    const char c = pattern[i];
    const char next = i + 1 < pattern.size() ? pattern[i + 1] : '\0';
    const bool atEnd = i + 1 == pattern.size();
    if (c == '?')
      elements.push_back({Token::DosOne, 0});
    else if (c == '*')
      elements.push_back({next == '.' ? Token::DosStar : Token::Star, 0});
    else if (c == '.' && (atEnd || next == '?' || next == '*'))
      elements.push_back({Token::DosDot, 0});
    else
      elements.push_back({Token::Literal, UpperFileChar(c)});
  }
  return elements;
}

}  // namespace

SearchPattern SplitSearchPattern(std::string_view pattern) {
  const std::size_t slash = pattern.rfind('\\');
  if (slash == std::string_view::npos)
    return {};
  return {pattern.substr(0, slash + 1), pattern.substr(slash + 1)};
}

bool MatchesWildcard(std::string_view pattern, std::string_view name) {
  if (pattern.empty() || name.empty())
    return false;
  const std::vector<Element> elements = Compile(pattern);
  const std::size_t length = name.size();
  const std::size_t lastDot = name.rfind('.');

  // The name positions that the pattern read so far can have reached.
  std::vector<char> reached(length + 1, 0), next(length + 1, 0);
  reached[0] = 1;
  for (const Element& element : elements) {
    std::fill(next.begin(), next.end(), 0);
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
        case Token::One:
          if (!atEnd)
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
          for (std::size_t j = i; j <= length; ++j)
            next[j] = 1;
          break;
        case Token::DosStar: {
          const std::size_t limit =
              (lastDot != std::string_view::npos && lastDot >= i) ? lastDot : length;
          for (std::size_t j = i; j <= limit; ++j)
            next[j] = 1;
          break;
        }
      }
    }
    for (char r : next)
      any = any || r;
    if (!any)
      return false;
    reached.swap(next);
  }
  return reached[length] != 0;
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
