#include "editions/Activation.h"

#include <optional>
#include <string>
#include <utility>

#include "editions/EditionKey.h"
#include "editions/KeyPaths.h"
#include "platform/api/Registry.h"
#include "platform/seams/ProgramStarter.h"

std::vector<NamedValue> ActivateEdition(RegistryHive& registry, Edition edition, Editions table) {
  TRegistry source(registry);
  TRegistry active(registry);
  source.SetRootKey(HKEY_LOCAL_MACHINE);
  active.SetRootKey(HKEY_LOCAL_MACHINE);
  source.OpenKey(EditionKeyPath(edition, table), false);
  active.OpenKey(ActiveKeyPath, false);

  // They are read in one step, from one state of the registry, so that an import by another
  // launcher meanwhile never gives the client a key made of two versions of the edition's. Each
  // is checked before any is written, so a failed read never leaves the client's key half
  // overwritten. A client key that cannot be written fails on the first value, Location,
  // whatever the edition key holds after it.
  std::vector<std::string> names;
  for (const EditionKeyValue* value : CopiedValues)
    names.emplace_back(value->name);
  const std::vector<std::optional<RegistryValue>> read = source.ReadValues(names);
  std::vector<NamedValue> copied;
  copied.reserve(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    RegistryValue data = CopiedValues[i]->type == RegType::Dword
                             ? IntegerData(IntegerOf(name, read[i]))
                             : TextData(TextOf(name, read[i]));
    if (copied.empty()) {
      if (!active.HasCurrentKey())
        active.WriteString(name, ShownValue(data));  // fails: there is no key to write
      active.CloseKey();
    }
    copied.push_back({name, std::move(data)});
  }

  // One write of them all: no reader, second launcher or crash sees the key half switched.
  active.WriteValues(ActiveKeyPath, false, copied);
  return copied;
}

void LaunchEdition(RegistryHive& registry, ProgramStarter& programs, Edition edition,
                   Editions table) {
  std::string folder;
  for (const NamedValue& value : ActivateEdition(registry, edition, table)) {
    if (value.name == "Location")
      folder = ShownValue(value.value);
  }
  const std::string executable = folder + "KelLauncher.exe";
  // The client is told its path quoted, so that blanks in folder names stay part of it, and
  // runs in its own folder, as its shortcut would start it.
  programs.Start(executable, "\"" + executable + "\"", folder);
}
