#include "editions/Activation.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "editions/ClientFolder.h"
#include "editions/EditionKey.h"
#include "editions/KeyPaths.h"
#include "editions/WriteRecord.h"
#include "platform/api/Registry.h"
#include "platform/seams/ProgramStarter.h"

namespace {

constexpr std::string_view kClientProgram = "KelLauncher.exe";

// Reads the values a choice copies from the edition's key, lets `check` look at them, then
// writes them into the client's key.
std::vector<NamedValue> CopyClientValues(
    RegistryHive& registry, Edition edition, Editions table,
    const std::function<void(const std::vector<NamedValue>&)>& check) {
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
  if (check)
    check(copied);

  // One recorded write of them all: no reader or second launcher sees the key half switched, and
  // the next start finishes a switch that a crash interrupted.
  WriteRecorded(registry, ActiveKeyPath, false, copied);
  return copied;
}

std::string FolderOf(const std::vector<NamedValue>& copied) {
  for (const NamedValue& value : copied) {
    if (value.name == "Location")
      return ShownValue(value.value);
  }
  return {};
}

}  // namespace

std::vector<NamedValue> ActivateEdition(RegistryHive& registry, Edition edition, Editions table) {
  return CopyClientValues(registry, edition, table, nullptr);
}

void LaunchEdition(RegistryHive& registry, ProgramStarter& programs, Edition edition,
                   Editions table) {
  std::string folder;
  CopyClientValues(registry, edition, table, [&](const std::vector<NamedValue>& copied) {
    folder = FolderOf(copied);
    // A folder that is not a full one on drive C: would have the client looked for elsewhere (a
    // bare name is looked for in the current folder and along the search path): a program other
    // than the client could start. Neither it nor a folder without the client changes the
    // client's key.
    if (!FolderOnDriveC(folder))
      throw EProgramStartError(folder + std::string(kClientProgram),
                               "The folder recorded for this edition is not a full folder path "
                               "on drive C:. Search again for the installed editions.");
    programs.CheckStartable(folder + std::string(kClientProgram));
  });
  const std::string executable = folder + std::string(kClientProgram);
  // The client is told its path quoted, so that blanks in folder names stay part of it, and
  // runs in its own folder, as its shortcut would start it.
  programs.Start(executable, "\"" + executable + "\"", folder);
}
