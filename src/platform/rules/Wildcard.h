#pragma once

#include <string_view>

// A Windows search pattern split after its last backslash: the folder (with that backslash) and
// the name pattern. Both empty when the pattern has no backslash.
struct SearchPattern {
  std::string_view folder;
  std::string_view name;
};
SearchPattern SplitSearchPattern(std::string_view pattern);

// Whether `name` matches the name pattern `pattern` as the Windows directory search matches:
// '*' any run of characters, '?' one character (or none before a dot or the end, as DOS did),
// "*.*" every name with or without a dot, "name." names without extension; letter case ignored.
bool MatchesWildcard(std::string_view pattern, std::string_view name);

// Whether two file names are the same name to Windows (letter case ignored, Windows-1252).
bool SameFileName(std::string_view a, std::string_view b);
