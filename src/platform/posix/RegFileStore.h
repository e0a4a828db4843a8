#pragma once

#include <filesystem>
#include <optional>
#include <string>

// The registry file on disk: whole-file reads, atomic replacement, and the lock that orders
// read-modify-write cycles between processes.

// An exclusive lock on the lock file beside `file`, held until destruction.
class RegFileLock {
 public:
  explicit RegFileLock(const std::filesystem::path& file);
  RegFileLock(const RegFileLock&) = delete;
  RegFileLock& operator=(const RegFileLock&) = delete;
  ~RegFileLock();

  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// The file's bytes; nothing when it does not exist. Throws RegistryFileError when it exists
// but cannot be read.
std::optional<std::string> ReadRegFile(const std::filesystem::path& file);

// Replaces the file with `text` so that a crash at any moment leaves either the old or the new
// file in full, and the new one is on disk when this returns true.
bool ReplaceRegFile(const std::filesystem::path& file, const std::string& text);
