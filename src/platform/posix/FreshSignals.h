#pragma once

#include <spawn.h>

// Owns spawn attributes that give a started program the signal state of a fresh start: nothing
// blocked, nothing ignored that the launcher happens to ignore.
class FreshSignals {
 public:
  FreshSignals();
  FreshSignals(const FreshSignals&) = delete;
  FreshSignals& operator=(const FreshSignals&) = delete;
  ~FreshSignals();
  const posix_spawnattr_t* Get() const { return &attributes_; }

 private:
  posix_spawnattr_t attributes_;
};
