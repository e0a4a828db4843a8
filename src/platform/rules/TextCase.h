#pragma once

#include <string>
#include <string_view>

// Letter case folded for ASCII only, as Windows folds registry names and INI names here.
inline char UpperAscii(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

inline bool SameTextAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (UpperAscii(a[i]) != UpperAscii(b[i]))
      return false;
  }
  return true;
}

inline std::string UpperAsciiCopy(std::string_view text) {
  std::string upper(text);
  for (char& c : upper)
    c = UpperAscii(c);
  return upper;
}
