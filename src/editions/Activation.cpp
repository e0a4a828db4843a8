#include "editions/Activation.h"

#include <array>
#include <cstdint>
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

  // Every value is read before any is written, so a failed read never leaves the client's key
  // half overwritten. A client key that cannot be written fails on the first value, Location,
  // whatever the edition key holds after it.
  std::vector<NamedValue> copied;
  copied.reserve(kCopiedStrings.size() + 1);
  const std::string location = source.ReadString(kCopiedStrings[0]);
  if (!active.HasCurrentKey())
    active.WriteString(kCopiedStrings[0], location);
  active.CloseKey();
  copied.push_back({std::string(kCopiedStrings[0]), TextData(location)});
  for (std::size_t i = 1; i < kCopiedStrings.size(); ++i)
    copied.push_back(
        {std::string(kCopiedStrings[i]), TextData(source.ReadString(kCopiedStrings[i]))});
  copied.push_back({"Version", IntegerData(source.ReadInteger("Version"))});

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
  const std::string location = active.ReadString("Location");
  const std::string executable = location + "KelLauncher.exe";
  // The client is told its path quoted, so that blanks in folder names stay part of it, and
  // runs in its own folder, as its shortcut would start it.
  programs.Start(executable, "\"" + executable + "\"", location);
}
