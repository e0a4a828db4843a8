#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/posix/RegFileTree.h"

// The registry file's text: the form the Windows registry editor exports and imports
// ("REGEDIT4", one [HKEY_LOCAL_MACHINE\...] section per key, Windows-1252 bytes, CRLF).

// How deep a key may lie below HKEY_LOCAL_MACHINE: Windows' limit of 512 levels. The tree is
// never deeper, so what walks it may recurse.
inline constexpr std::size_t kMaxKeyDepth = 512;

// The HKEY_LOCAL_MACHINE tree held by `text`; an empty text holds an empty one. Throws
// RegistryFileError naming `fileName` and the line when the text cannot be read.
RegFileKey ParseRegFile(std::string_view text, const std::string& fileName);

// Reads a registry file's text piece by piece as it comes, so that a large file is never held
// whole. Throws RegistryFileError as ParseRegFile does.
class RegFileReader {
 public:
  explicit RegFileReader(std::string fileName);
  ~RegFileReader();
  RegFileReader(const RegFileReader&) = delete;
  RegFileReader& operator=(const RegFileReader&) = delete;

  // The next piece of the text (any length, cut anywhere).
  void Feed(std::string_view text);
  // The tree of all the text fed.
  RegFileKey Finish();

  class Parser;

 private:
  std::unique_ptr<Parser> parser_;
  std::string pending_;  // the end of the text fed, not read yet: part of a line
};

// The text for `machine`, every key below it as its own section. Names must be storable.
std::string FormatRegFile(const RegFileKey& machine);
// The same text handed to `put` piece by piece; false as soon as `put` is.
bool FormatRegFile(const RegFileKey& machine, const std::function<bool(std::string_view)>& put);

// Whether a key or value name can be written to the file and read back as it is.
bool StorableName(std::string_view name);
