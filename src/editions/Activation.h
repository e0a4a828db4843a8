#pragma once

#include "editions/EditionProfiles.h"

class RegistryHive;
class ProgramStarter;

// Copies the client values of the edition's key into the active key. Raises
// ERegistryException.
void ActivateEdition(RegistryHive& registry, Edition edition, Editions table = EditionTable);

// What a click on an edition's choice does before the launcher window closes: activates the
// edition, then starts KelLauncher.exe from the folder now recorded in the active key.
// Raises ERegistryException, and nothing is started then; raises EProgramStartError when the
// client does not start, after the active key has been written.
void LaunchEdition(RegistryHive& registry, ProgramStarter& programs, Edition edition,
                   Editions table = EditionTable);
