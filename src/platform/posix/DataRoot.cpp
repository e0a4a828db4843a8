#include "platform/posix/DataRoot.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <utility>

namespace fs = std::filesystem;

namespace {

bool Given(const char* value) {
  return value != nullptr && *value != '\0';
}

fs::path HomeFolder(const DataRoot::Environment& lookup) {
  if (const char* home = lookup("HOME"); Given(home))
    return home;
  // Without HOME (a bare service environment) the password database still knows it.
  if (const passwd* entry = getpwuid(getuid()); entry && Given(entry->pw_dir))
    return entry->pw_dir;
  return fs::current_path();
}

}  // namespace

DataRoot::DataRoot(fs::path root) : root_(std::move(root)) {}

DataRoot DataRoot::FromEnvironment() {
  return FromEnvironment([](const char* name) -> const char* { return std::getenv(name); });
}

DataRoot DataRoot::FromEnvironment(const Environment& lookup) {
  if (const char* chosen = lookup("DUARELLE_ROOT"); Given(chosen)) {
    // Made absolute now, so a later change of the current folder moves nothing.
    return DataRoot(fs::absolute(chosen));
  }
  // The base directory rules: a relative XDG_DATA_HOME is invalid and ignored.
  if (const char* xdg = lookup("XDG_DATA_HOME"); Given(xdg) && fs::path(xdg).is_absolute()) {
    return DataRoot(fs::path(xdg) / "duarelle");
  }
  return DataRoot(HomeFolder(lookup) / ".local" / "share" / "duarelle");
}

std::string DataRoot::Announcement() const {
  return "data folder " + root_.string() + " (registry.reg, drive_c/)";
}

std::vector<std::string> DataRoot::NoInstallationHint(std::string_view readme) const {
  const std::string drive = DriveC().string();
  return {
      "no installation on drive C: copy each of the game's installation folders (the one holding "
      "KelLauncher.INI) into " +
          drive + "/, or link it there",
      "what the search finds there, and why a file is of no edition: duarelle-find --explain " +
          drive,
      "a choice also needs the game client's key [HKEY_LOCAL_MACHINE\\Software\\Kelvora\\"
      "SkarrowWC] in " +
          RegistryFile().string() +
          ", made by the game's installer, with \"BuddyIP\" (the buddy host of the client's "
          "edition) and \"Version\" (a dword)",
      "more in man duarelle and in " + std::string(readme)};
}
