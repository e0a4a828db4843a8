#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The longest value a profile read returns; longer values are cut to this many characters.
inline constexpr std::size_t MaxProfileValueLength = 2047;

// Reading INI files ("private profiles") as Windows reads them. Files are given as Windows
// paths; section and key names match without regard to ASCII letter case and are trimmed of
// blanks, tabs and the like. A missing or unreadable file reads as empty. Characters outside
// Windows-1252 in UTF-8 and UTF-16 files read as the system's best-fit letters.
class ProfileReader {
 public:
  virtual ~ProfileReader() = default;
  // True when `section` of `file` holds at least one key that a key listing would name.
  virtual bool SectionHasKeys(std::string_view file, std::string_view section) = 0;
  // The value of `key` in `section` of `file`, at most MaxProfileValueLength characters; when
  // the key is absent, `defaultValue` without its trailing blanks (cut to the same length).
  virtual std::string ReadString(std::string_view file, std::string_view section,
                                 std::string_view key, std::string_view defaultValue) = 0;
};
