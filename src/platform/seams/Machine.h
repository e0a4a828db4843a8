#pragma once

#include "platform/seams/WindowHost.h"

class MachineNotes;
class RegistryHive;
class FileSystem;
class FontSource;
class ProfileReader;
class ProgramStarter;

// The backends of one platform, picked once by the program entry (or by a test) and handed to
// everything that reaches the operating system.
struct Machine {
  RegistryHive& registry;
  FileSystem& drive;        // drive C: as Windows paths see it
  ProfileReader& profiles;  // INI files on that drive
  ProgramStarter& programs;
  WindowHost& windows;
  FontSource& fonts;              // the typefaces the windows' texts are drawn in
  MachineNotes* notes = nullptr;  // none: nothing is passed on
  // How whoever started the process asked for the main window to be shown.
  HostShowState startup = HostShowState::Normal;
};
