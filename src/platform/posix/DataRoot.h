#pragma once

#include <filesystem>
#include <functional>

// Where this machine lives on Linux: one folder holding the registry file (HKEY_LOCAL_MACHINE)
// and the folder that stands for drive C:.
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

  // Makes the root (private to the user when made here) and drive C:; throws
  // std::filesystem::filesystem_error when it cannot.
  void Prepare() const;

 private:
  std::filesystem::path root_;
};
