#pragma once

#include <string_view>

class RegistryHive;
class ProgramStarter;

// Copies the client values of the edition key named by `editionSuffix` ("\Latino" or
// "\Internacional") into the active key. Raises ERegistryException.
void ActivateEdition(RegistryHive& registry, std::string_view editionSuffix);

// What a click on an edition's choice does before the launcher window closes: activates the
// edition, then starts KelLauncher.exe from the folder now recorded in the active key.
// Raises ERegistryException, and nothing is started then; raises EProgramStartError when the
// client does not start, after the active key has been written.
void LaunchEdition(RegistryHive& registry, ProgramStarter& programs,
                   std::string_view editionSuffix);
