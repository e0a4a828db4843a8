#pragma once

#include <memory>

#include "app/CommandLine.h"
#include "platform/seams/WindowHost.h"

class DriveSearch;
class FileSystem;
class RegistryHive;
struct Machine;

// The program's whole life on the given machine: the application titled "Duarelle", the
// launcher window, then the About window, and the message loop until the launcher window is
// closed. `request` is what the command line asked for (Help, Version and Refused are answered
// by the program entry, before a machine is needed). Returns the process's exit code
// (ExitCode): Failure when the start-up itself failed (shown in an "Application Error" box).
// A first run's drive search begins before the windows are made (SearchAhead).
int RunDuarelle(Machine& machine, const StartRequest& request = {});
// The same with the search that the program entry began itself (none: not one ahead).
int RunDuarelle(Machine& machine, const StartRequest& request,
                std::unique_ptr<DriveSearch> searchAhead);

// Where the launcher's detection will search the drive (searching again, or an edition key not
// sound), begins that search now, so that the drive is read while the windows are made and
// shown; the detection takes it once the window is activated. Nothing is written: an unfinished
// write that the detection finishes first may make the keys sound, and the search is then
// cancelled unused. None for a start minimized (it detects at the first restore), for sound
// keys, or where the keys cannot be read or the search cannot start (the detection tells why).
// The search reads `drive` until it is destroyed, which must come first.
std::unique_ptr<DriveSearch> SearchAhead(RegistryHive& registry, FileSystem& drive,
                                         const StartRequest& request, HostShowState startup);
