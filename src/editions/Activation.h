#pragma once

#include <vector>

#include "editions/EditionProfiles.h"
#include "platform/seams/RegistryHive.h"

class ProgramStarter;

// Copies the client values of the edition's key into the active key, and gives them as it
// wrote them, in the order it wrote them. Raises ERegistryException.
std::vector<NamedValue> ActivateEdition(RegistryHive& registry, Edition edition,
                                        Editions table = EditionTable);

// What a click on an edition's choice does before the launcher window closes: activates the
// edition, then starts KelLauncher.exe from the folder it copied into the active key.
// Raises ERegistryException, and nothing is started then. Raises EProgramStartError, before
// anything is written, when the folder is not a full folder path on drive C: or holds no
// client; and when the client does not start, after the active key has been written.
void LaunchEdition(RegistryHive& registry, ProgramStarter& programs, Edition edition,
                   Editions table = EditionTable);
