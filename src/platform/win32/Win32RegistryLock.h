#pragma once

#include <string>

#include "platform/seams/RegistryHive.h"

// The lock that launchers on one machine take in turn around each change of the registry and
// each read of a set of values that must be whole: a named mutex, which Windows shares between
// the processes of the machine and Wine's server between those of a prefix. While another
// launcher holds it, the lock waits as `wait` says; when it gives up, it is not held and says so
// on standard error. A mutex left by a launcher that ended without releasing it is taken over.
// A lock taken inside one the thread already holds is held at once. Where the mutex cannot be made
// at all (another program has taken its name and refuses access), the launcher goes on without it,
// as launchers before this lock did, and says so.
class Win32RegistryLock {
 public:
  explicit Win32RegistryLock(const RegistryWait& wait);
  Win32RegistryLock(const Win32RegistryLock&) = delete;
  Win32RegistryLock& operator=(const Win32RegistryLock&) = delete;
  ~Win32RegistryLock();

  // Whether the caller may go on: the lock is held, or could not be made at all.
  bool Held() const { return held_; }
  // Whether another launcher kept the lock past the wait, and who that is ("process 1234
  // (duarelle.exe)", or "" where it cannot be told).
  bool GaveUp() const { return gaveUp_; }
  const std::string& Holder() const { return holder_; }

 private:
  void* mutex_ = nullptr;
  bool owned_ = false;
  bool nested_ = false;  // inside a lock this thread already holds
  bool held_ = false;
  bool gaveUp_ = false;
  std::string holder_;
};
