#pragma once

struct Machine;

// The program's whole life on the given machine: the application titled "Duarelle", the
// launcher window, then the About window, and the message loop until the launcher window is
// closed. Returns the process's exit code: 0, or 1 when the start-up itself failed (shown in an
// "Application Error" box).
int RunDuarelle(Machine& machine);
