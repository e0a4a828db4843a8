#pragma once

#include <string_view>
#include <vector>

// A Windows search pattern split after its last backslash: the folder (with that backslash) and
// the name pattern. Both empty when the pattern has no backslash.
struct SearchPattern {
  std::string_view folder;
  std::string_view name;
};
SearchPattern SplitSearchPattern(std::string_view pattern);

// A name pattern as the Windows directory search matches it: '*' any run of characters, '?' one
// character (or none before a dot or the end, as DOS did), "*.*" every name with or without a
// dot, "name." names without extension; letter case ignored. Compiled once, matched often.
class Wildcard {
 public:
  explicit Wildcard(std::string_view pattern);
  bool Matches(std::string_view name) const;

 private:
  enum class Token : char { Literal, Star, DosStar, DosOne, DosDot };
  struct Element {
    Token token;
    char literal;  // upper case
  };

  std::vector<Element> elements_;
  bool literalOnly_ = true;  // a plain name: matched by comparing
  bool empty_ = false;
};

// Whether `name` matches the name pattern `pattern` (see Wildcard).
bool MatchesWildcard(std::string_view pattern, std::string_view name);

// Whether two file names are the same name to Windows (letter case ignored, Windows-1252).
bool SameFileName(std::string_view a, std::string_view b);
