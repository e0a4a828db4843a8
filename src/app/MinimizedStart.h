#pragma once

#include <functional>

#include "platform/seams/WindowHost.h"

// How the program's main window first comes up, as its environment asks:
// DUARELLE_START_MINIMIZED=1 asks for a minimized start (what a "run minimized" launcher entry
// passes); anything else, or nothing, is Normal.
using EnvironmentLookup = std::function<const char*(const char*)>;
HostShowState StartupShowStateFrom(const EnvironmentLookup& lookup);
