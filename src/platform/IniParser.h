#pragma once

#include <optional>
#include <string>
#include <string_view>

class ByteStream;

// Reads INI text from a stream as Windows reads private profiles, looking at the first section
// named `section` only (ASCII letter case ignored, blanks, tabs and the like around names trimmed).
// The stream is read in pieces and only what one line can contribute to the answer is kept, so
// a file of any size or content is read in bounded memory.
class IniParser {
 public:
  explicit IniParser(std::string_view section);

  // Whether the section holds a key that a key listing names: a line with a name before its
  // first '=' that does not begin with ';'. Here the section's name is not trimmed.
  bool HasKeys(ByteStream& stream);
  // The value of the section's first key named `key`, trimmed, with one pair of matching quotes
  // around it removed and cut to the longest value read; nothing when there is no such key.
  std::optional<std::string> Find(ByteStream& stream, std::string_view key);

 private:
  class Scan;

  std::string section_;
};
