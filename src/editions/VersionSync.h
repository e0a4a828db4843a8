#pragma once

#include "editions/EditionProfiles.h"

class RegistryHive;

// Raises the Version of the edition key that the active key's BuddyIP names to the active key's
// Version when it was lower, where every other value the active key holds of those a choice
// copies is that edition key's. Does nothing without an active key. Raises ERegistryException.
void SyncVersions(RegistryHive& registry, Editions table = EditionTable);
