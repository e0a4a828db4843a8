#pragma once

#include <string>

#include "editions/EditionProfiles.h"

class RegistryHive;
class TIniFile;
class TRegistry;

// Records the installation of `ini` as the edition's: its key made and every value of the
// edition key stored by one recorded write, a Version recorded higher kept. Raises
// ERegistryException (a key that cannot be made fails on the first value, Location).
void Import(RegistryHive& hive, const TIniFile& ini, Edition edition,
            Editions table = EditionTable);

// Whether the key at `key` holds every value an import writes, each of the type it writes (a
// text as REG_SZ, or REG_EXPAND_SZ, which reads the same; an integer as a REG_DWORD of at most
// 4 bytes), and a full path for the folder. A key that cannot be opened with full access is not
// sound.
bool SoundEditionKey(TRegistry& registry, const std::string& key);
