#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// The text of Wine's own registry files (a prefix's system.reg): "WINE REGISTRY Version 2", the
// "#arch=" line, then one "[Key\\Path] seconds" section per key with "#time=" and the values.
// Texts are kept as Wine keeps them, in UTF-16 (names) and as raw bytes (data, UTF-16LE for the
// text types). Wine writes ASCII only, escaping everything else; it reads LF or CRLF.

// Which registry a prefix has: one view (win32) or a 64-bit one with a 32-bit view (win64).
enum class WineArch { Win32, Win64 };

// A value as Wine stores it. An empty name is the key's default value ("@").
struct WineRegValue {
  std::u16string name;
  std::uint32_t type = 0;
  std::string data;

  bool operator==(const WineRegValue&) const = default;
};

// One key path, its names in order below the file's root.
using WineKeyPath = std::vector<std::u16string>;

// What the reader tells as it goes. Offsets count bytes from the start of the text; a line's
// range covers its line break (and, for a value, its continuation lines).
struct WineRegEvents {
  // The #arch line (it comes before the first key).
  std::function<void(WineArch arch)> arch;
  // A key line starting at `offset`. Returns whether that key's lines must be read in full: a
  // line there that cannot be read is then refused instead of passed over.
  std::function<bool(const WineKeyPath& path, std::size_t offset, std::size_t line)> key;
  // When set, called for a key line instead of `key`, with the text between its brackets as it
  // is written (not read for its escapes: that is then the caller's business).
  std::function<bool(std::string_view written, std::size_t offset, std::size_t line)> keyText;
  // A value of a key read in full, with the range of its lines.
  std::function<void(WineRegValue value, std::size_t begin, std::size_t end)> value;
  // Any other line of a key read in full (its #time, #class and #link lines, comments, blanks).
  std::function<void(std::string_view line, std::size_t begin, std::size_t end)> other;
};

// Reads a registry file's text as it comes. Throws RegistryFileError naming the file and the line
// for what it cannot read: another first line, a missing or unknown #arch, a key line that does
// not close, a malformed line in a key read in full. Lines elsewhere that it cannot read are
// passed over, as Wine passes them over.
class WineRegReader {
 public:
  WineRegReader(std::string fileName, WineRegEvents events);
  // A reader of one key's lines alone (no header), cut out of a file at `offset`, whose first
  // line is line `line` of the file. Every key it meets is read in full.
  static WineRegReader KeyLines(std::string fileName, WineRegEvents events, std::size_t offset,
                                std::size_t line);

  // The next piece of the text (any length, cut anywhere).
  void Feed(std::string_view text);
  // The end of the text; gives its length.
  std::size_t Finish();

 private:
  void Line(std::string_view line, std::size_t begin, std::size_t end);
  [[noreturn]] void Refuse(const std::string& what) const;

  std::string fileName_;
  WineRegEvents events_;
  std::string pending_;  // the text after the last whole line
  std::size_t pendingOffset_ = 0;
  std::size_t limit_ = static_cast<std::size_t>(-1);  // the text's end, once known
  std::size_t lineNumber_ = 0;                        // of the line being read
  bool archSeen_ = false;
  bool inKey_ = false;
  bool full_ = false;  // whether the current key is read in full
  bool keyLinesOnly_ = false;
};

// The header Wine writes, up to and including the blank line after #arch.
std::string WineRegHeader(WineArch arch);
// A key line and its #time line for a key changed at `unixSeconds` (and `ticks` hundreds of
// nanoseconds past it), as Wine stamps them.
std::string WineRegKeyLines(const WineKeyPath& path, long long unixSeconds, unsigned ticks = 0);
// A value's line (or lines, for long hex data), each ending in a line feed.
std::string WineRegValueLines(const WineRegValue& value);

// The key path a key line names, from the text between its brackets (escapes read).
// Throws RegistryFileError when it cannot be read.
WineKeyPath ParseWineKeyName(std::string_view text, const std::string& where);
// One value line (continuations joined, without the line break). Throws RegistryFileError.
WineRegValue ParseWineValueLine(std::string_view line, const std::string& where);

// Names compared as Wine compares them: ASCII letter case ignored (the names this program uses
// are ASCII; other characters compare as they are).
bool SameWineName(std::u16string_view a, std::u16string_view b);
// Whether `a` comes before `b` in the order Wine saves keys and values in.
bool WineNameBefore(std::u16string_view a, std::u16string_view b);

// UTF-16 from UTF-8 and back (unpaired surrogates become U+FFFD on the way back).
std::u16string Utf16FromUtf8(std::string_view text);
std::string Utf8FromUtf16(std::u16string_view text);
