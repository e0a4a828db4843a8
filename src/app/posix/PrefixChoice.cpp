#include "app/posix/PrefixChoice.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <system_error>

#include "editions/EditionProfiles.h"
#include "editions/KeyPaths.h"
#include "platform/posix/RegFileError.h"
#include "platform/posix/WinePrefixHive.h"

namespace fs = std::filesystem;

namespace {

bool Given(const char* value) {
  return value != nullptr && *value != '\0';
}

bool IsPrefix(const fs::path& folder) {
  struct stat info;
  return ::stat((folder / "system.reg").c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The Wine for a prefix that names none of its own: --wine, else WINE, else `wine` on PATH.
WineCommand DefaultWine(const PrefixOptions& options, const WineEnvironment& environment) {
  if (options.wine)
    return CommandFromText(*options.wine);
  if (const char* wine = environment("WINE"); Given(wine))
    return CommandFromText(wine);
  return {{"wine"}};
}

std::string EditionsText(const fs::path& prefix) {
  std::string names;
  try {
    WinePrefixHive hive(prefix, {});
    for (Edition edition : AllEditions) {
      if (hive.OpenKey(RegistryRoot::LocalMachine, EditionsKeyPath + EditionSuffix(edition),
                       false)) {
        names += (names.empty() ? "" : ", ") + std::string(ProfileOf(edition).subkeyName);
      }
    }
  } catch (const RegistryFileError& unreadable) {
    return std::string("its registry cannot be read: ") + unreadable.what();
  }
  return names.empty() ? "no edition recorded yet" : "editions: " + names;
}

}  // namespace

PrefixOptions TakePrefixOptions(std::vector<std::string>& arguments, std::string& problem) {
  PrefixOptions options;
  std::vector<std::string> rest;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    const auto value = [&](const std::string& name) -> std::optional<std::string> {
      if (argument.starts_with(name + "="))
        return argument.substr(name.size() + 1);
      if (i + 1 < arguments.size())
        return arguments[++i];
      problem = name + " needs a value";
      return std::nullopt;
    };
    if (argument == "--prefix" || argument.starts_with("--prefix=")) {
      options.prefix = value("--prefix");
      if (options.prefix && options.prefix->empty())
        problem = "--prefix needs a folder";
    } else if (argument == "--wine" || argument.starts_with("--wine=")) {
      options.wine = value("--wine");
      if (options.wine && CommandFromText(*options.wine).Empty())
        problem = "--wine needs a command";
    } else if (argument == "--list-prefixes") {
      options.list = true;
    } else {
      rest.push_back(argument);
    }
  }
  arguments = std::move(rest);
  return options;
}

std::string PrefixUsageText() {
  return "\nWine prefixes (the game installed in Wine, Lutris, Heroic, Bottles or Steam):\n"
         "  --prefix DIR       use the Wine prefix DIR (else WINEPREFIX, the last one used, or\n"
         "                     the one found that holds the game)\n"
         "  --wine COMMAND     start the game and write through COMMAND (else WINE, the\n"
         "                     prefix's own launcher's Wine, or wine)\n"
         "  --list-prefixes    print the prefixes found and the editions each holds, and end\n";
}

std::vector<ListedPrefix> PrefixesWithClient(const WineEnvironment& environment) {
  std::vector<ListedPrefix> holding;
  for (ListedPrefix& listed : ListedPrefixes(environment)) {
    if (PrefixHoldsKey(listed.folder, ActiveKeyPath))
      holding.push_back(std::move(listed));
  }
  std::stable_sort(
      holding.begin(), holding.end(), [](const ListedPrefix& a, const ListedPrefix& b) {
        return PrefixLastUsed(a.folder).value_or(0) > PrefixLastUsed(b.folder).value_or(0);
      });
  return holding;
}

std::optional<ChosenPrefix> ChoosePrefix(const PrefixOptions& options,
                                         const WineEnvironment& environment,
                                         const PrefixMemory& memory,
                                         std::vector<std::string>& notes, bool rememberFound) {
  const WineCommand wine = DefaultWine(options, environment);
  if (options.prefix) {
    const fs::path folder = fs::absolute(*options.prefix);
    if (!IsPrefix(folder)) {
      notes.push_back(folder.string() + " is not a Wine prefix (it has no system.reg)");
      return std::nullopt;
    }
    return ChosenPrefix{folder, wine, "--prefix"};
  }
  if (const char* given = environment("WINEPREFIX"); Given(given)) {
    const fs::path folder = fs::absolute(given);
    if (IsPrefix(folder))
      return ChosenPrefix{folder, wine, "WINEPREFIX"};
    notes.push_back("WINEPREFIX=" + std::string(given) +
                    " is not a Wine prefix (it has no system.reg): not used");
  }
  {
    std::ifstream remembered(memory.file);
    std::string folder, command;
    if (std::getline(remembered, folder) && !folder.empty()) {
      std::getline(remembered, command);
      if (IsPrefix(folder) && PrefixHoldsKey(folder, ActiveKeyPath)) {
        return ChosenPrefix{folder,
                            options.wine || command.empty() ? wine : CommandFromText(command),
                            "remembered from the last run"};
      }
    }
  }
  const std::vector<ListedPrefix> found = PrefixesWithClient(environment);
  if (found.empty())
    return std::nullopt;
  const ListedPrefix& first = found.front();
  ChosenPrefix chosen{first.folder, options.wine || first.wine.Empty() ? wine : first.wine,
                      "found: " + first.source};
  if (found.size() == 1) {
    if (rememberFound)
      RememberPrefix(memory, chosen, notes);
    return chosen;
  }
  std::string others;
  for (std::size_t i = 1; i < found.size(); ++i)
    others += (i > 1 ? ", " : "") + found[i].folder.string();
  notes.push_back(std::to_string(found.size()) + " Wine prefixes hold the game; using " +
                  first.folder.string() + ", which Wine used last (the others: " + others +
                  "); pick one with --prefix DIR, see them with --list-prefixes");
  return chosen;
}

void RememberPrefix(const PrefixMemory& memory, const ChosenPrefix& chosen,
                    std::vector<std::string>& notes) {
  std::error_code error;
  fs::create_directories(memory.file.parent_path(), error);
  const fs::path temporary = memory.file.string() + ".new";
  {
    std::ofstream out(temporary, std::ios::trunc);
    out << chosen.folder.string() << "\n" << chosen.wine.Text() << "\n";
    if (!out.flush()) {
      notes.push_back("cannot remember the prefix in " + memory.file.string());
      return;
    }
  }
  fs::rename(temporary, memory.file, error);
  if (error)
    notes.push_back("cannot remember the prefix in " + memory.file.string() + ": " +
                    error.message());
}

std::string PrefixListText(const WineEnvironment& environment, const PrefixOptions& options) {
  std::string text;
  for (const ListedPrefix& listed : ListedPrefixes(environment)) {
    const WineCommand wine = listed.wine.Empty() ? DefaultWine(options, environment) : listed.wine;
    text += listed.folder.string() + "  (" + listed.source + "; wine: " + wine.Text() + ")  ";
    text += PrefixHoldsKey(listed.folder, ActiveKeyPath) ? EditionsText(listed.folder)
                                                         : std::string("no game");
    text += "\n";
  }
  return text;
}
