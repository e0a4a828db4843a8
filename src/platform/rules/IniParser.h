#pragma once

#include <cstddef>
#include <functional>
#include <map>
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

  // Whether a key listing of the section names a key: its first entry (a line with an '=' that
  // does not begin with ';') has a name. A nameless entry ("=value") ends the listing at once.
  // Here the section's name is not trimmed.
  bool HasKeys(ByteStream& stream);
  // The value of the section's first key named `key`, trimmed, with one pair of matching quotes
  // around it removed and cut to the longest value read; nothing when there is no such key, or
  // when the first line of that name holds the name alone, without '='.
  std::optional<std::string> Find(ByteStream& stream, std::string_view key);

  // Every key of the section in one pass, as Find would give each: names in ASCII lower case,
  // each with its value, or with nothing where the name alone hides later lines of that name.
  // Nothing when the keys and values would take more than `most` bytes; names longer than
  // CollectedNameLength are left out, so Find must answer for longer ones.
  using SectionKeys = std::map<std::string, std::optional<std::string>, std::less<>>;
  static constexpr std::size_t CollectedNameLength = 255;
  std::optional<SectionKeys> Collect(ByteStream& stream, std::size_t most);

 private:
  class Scan;

  std::string section_;
};
