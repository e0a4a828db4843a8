#pragma once

#include <filesystem>
#include <string>

#include "platform/posix/Descriptor.h"
#include "platform/seams/RegistryHive.h"

// The lock that orders the read-modify-write cycles of processes on the registry file, and who
// holds it where the system tells.

// How a write waits for another process's lock.
using RegFileWait = RegistryWait;

// An exclusive lock on the folder that holds the file being written. The folder is opened for
// reading only, so any user who may read it may lock it, and a write's rename does not replace
// it. With `makeWhenMissing`, a missing folder is made first, private to the user. While another
// process holds the lock it waits as `wait` says; when it gives up, it is not held, and standard
// error says that `file` is in use by another program and, where the system tells, by which.
class RegFileLock {
 public:
  RegFileLock(const std::filesystem::path& folder, bool makeWhenMissing,
              const std::filesystem::path& file = {}, const RegFileWait& wait = {});

  bool Held() const { return held_; }
  // Whether the lock was not had because another process kept it past the wait, and who that is
  // where the system tells ("" where it does not).
  bool GaveUp() const { return gaveUp_; }
  const std::string& Holder() const { return holder_; }
  // The folder's handle.
  int Folder() const { return fd_.Get(); }
  // Puts the folder's entries (a rename into it) on disk.
  bool SyncFolder() const;

 private:
  std::filesystem::path folder_;
  Descriptor fd_;
  bool held_ = false;
  bool gaveUp_ = false;
  std::string holder_;
};
