// The Linux program: the machine is a data folder (registry file and drive C: folder) and the
// X display.

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>

#include "app/Startup.h"
#include "platform/FileProfileReader.h"
#include "platform/Machine.h"
#include "platform/posix/DataRoot.h"
#include "platform/posix/PosixFileSystem.h"
#include "platform/posix/PosixProgramStarter.h"
#include "platform/posix/RegFileHive.h"
#include "platform/x11/X11Host.h"

int main() {
  const DataRoot root = DataRoot::FromEnvironment();
  try {
    root.Prepare();
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "duarelle: cannot prepare the data folder %s: %s\n", root.Root().c_str(),
                 failure.what());
    return 1;
  }
  std::unique_ptr<X11Host> windows = X11Host::Open();
  if (!windows) {
    const char* display = std::getenv("DISPLAY");
    std::fprintf(stderr, "duarelle: cannot open the X display %s\n",
                 display != nullptr && *display != '\0' ? display : "(DISPLAY is not set)");
    return 1;
  }
  RegFileHive registry(root.RegistryFile());
  PosixFileSystem drive(root.DriveC().string());
  FileProfileReader profiles(drive);
  PosixProgramStarter programs(root.DriveC());
  Machine machine{registry, drive, profiles, programs, *windows};
  return RunDuarelle(machine);
}
