#include "editions/Activation.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "editions/KeyPaths.h"
#include "platform/api/Registry.h"
#include "platform/seams/ProgramStarter.h"

namespace {

// The client values, in the order they are copied; Version follows them.
constexpr std::array<std::string_view, 6> kCopiedStrings{
    "Location", "BuddyIP", "IP", "Url_Fetch", "Url_ForgotPwd", "Url_Notice",
};

}  // namespace

void ActivateEdition(RegistryHive& registry, Edition edition, Editions table) {
  const std::string editionKey = EditionsKeyPath + EditionSuffix(edition, table);
  TRegistry source(registry);
  TRegistry active(registry);
  source.SetRootKey(HKEY_LOCAL_MACHINE);
  active.SetRootKey(HKEY_LOCAL_MACHINE);
  source.OpenKey(editionKey, false);
  active.OpenKey(ActiveKeyPath, false);

  // The seven are read in one step, from one state of the registry, so that an import by another
  // launcher meanwhile never gives the client a key made of two versions of the edition's. Each
  // is checked before any is written, so a failed read never leaves the client's key half
  // overwritten. A client key that cannot be written fails on the first value, Location,
  // whatever the edition key holds after it.
  std::vector<std::string> names(kCopiedStrings.begin(), kCopiedStrings.end());
  names.emplace_back("Version");
  const std::vector<std::optional<RegistryValue>> read = source.ReadValues(names);
  std::vector<NamedValue> copied;
  copied.reserve(names.size());
  const std::string location = TextOf(names[0], read[0]);
  if (!active.HasCurrentKey())
    active.WriteString(names[0], location);
  active.CloseKey();
  copied.push_back({names[0], TextData(location)});
  for (std::size_t i = 1; i < kCopiedStrings.size(); ++i)
    copied.push_back({names[i], TextData(TextOf(names[i], read[i]))});
  copied.push_back({names.back(), IntegerData(IntegerOf(names.back(), read.back()))});

  // One write of the seven: no reader, second launcher or crash sees the key half switched.
  active.WriteValues(ActiveKeyPath, false, copied);
}

void LaunchEdition(RegistryHive& registry, ProgramStarter& programs, Edition edition,
                   Editions table) {
  TRegistry active(registry);
  ActivateEdition(registry, edition, table);
  active.SetRootKey(HKEY_LOCAL_MACHINE);
  // Without the key the folder would read as empty, and a bare program name is looked for in
  // the current folder and along the search path: a program other than the client would start.
  if (!active.OpenKey(ActiveKeyPath, false))
    throw ERegistryException("Failed to get data for 'Location'");
  const std::string executable = active.ReadString("Location") + "KelLauncher.exe";
  // The client is told its path quoted, so that blanks in folder names stay part of it.
  programs.Start(executable, "\"" + executable + "\"");
}
