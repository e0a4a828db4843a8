#pragma once

#include <string>

struct SearchedDrive;

// For every installation file the launcher's detection would find on the drive, in search order:
// its path, its edition or why it has none, and for a file of an edition the values an import
// would write. Each file is one block of lines ending in "\n".
std::string ExplainInstallations(SearchedDrive& searched);
