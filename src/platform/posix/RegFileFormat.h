#pragma once

#include <cstddef>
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

// The text for `machine`, every key below it as its own section. Names must be storable.
std::string FormatRegFile(const RegFileKey& machine);

// Whether a key or value name can be written to the file and read back as it is.
bool StorableName(std::string_view name);
