#pragma once

#include <string>

#include "editions/EditionProfiles.h"

class MemoryFileSystem;

// The client's INI file in `folder` (a full path ending in a backslash) as an installation of
// the edition has it: its section naming the edition's broker host.
void PutClientIni(MemoryFileSystem& drive, const std::string& folder, Edition edition);
