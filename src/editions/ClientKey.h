#pragma once

#include <optional>

#include "editions/EditionProfiles.h"

class TRegistry;

// The edition whose values the client's key holds, by its BuddyIP; nothing where it names none
// or cannot be read. `registry` is rooted at HKEY_LOCAL_MACHINE; its current key is closed.
std::optional<Edition> CurrentEdition(TRegistry& registry, Editions table = EditionTable);
