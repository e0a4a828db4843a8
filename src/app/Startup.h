#pragma once

#include "app/CommandLine.h"

struct Machine;

// The program's whole life on the given machine: the application titled "Duarelle", the
// launcher window, then the About window, and the message loop until the launcher window is
// closed. `request` is what the command line asked for (Help, Version and Refused are answered
// by the program entry, before a machine is needed). Returns the process's exit code
// (ExitCode): Failure when the start-up itself failed (shown in an "Application Error" box).
int RunDuarelle(Machine& machine, const StartRequest& request = {});
