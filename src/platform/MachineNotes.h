#pragma once

// What the program found out about the machine that a platform may pass on to its user beside
// the windows (the Linux program says it on standard error; the Windows program has no such
// channel and gives none).
class MachineNotes {
 public:
  // The search of drive C: found no client INI file: no edition is installed there.
  virtual void NoInstallationFound() = 0;

 protected:
  ~MachineNotes() = default;
};
