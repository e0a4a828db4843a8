#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Where this machine lives on Linux: one folder holding the registry file (HKEY_LOCAL_MACHINE)
// and the folder that stands for drive C:. Nothing here is made at start-up: the registry
// file's first write makes the folder, and a missing drive C: folder is an empty drive.
class DataRoot {
 public:
  // Looks an environment variable up; null when it is not set.
  using Environment = std::function<const char*(const char*)>;

  explicit DataRoot(std::filesystem::path root);

  // DUARELLE_ROOT when set, else $XDG_DATA_HOME/duarelle, else ~/.local/share/duarelle.
  static DataRoot FromEnvironment();
  static DataRoot FromEnvironment(const Environment& lookup);

  const std::filesystem::path& Root() const { return root_; }
  std::filesystem::path RegistryFile() const { return root_ / "registry.reg"; }
  std::filesystem::path DriveC() const { return root_ / "drive_c"; }

  // What the program says at every start: which folder it uses and what the folder holds.
  std::string Announcement() const;
  // What it says when drive C: holds no installation, a line each: where a player puts the game,
  // how to check what the search sees, what the game client's key must hold for a choice to
  // work, and where `readme` (the README's place) says more.
  std::vector<std::string> NoInstallationHint(std::string_view readme) const;

 private:
  std::filesystem::path root_;
};
