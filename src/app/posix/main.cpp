// The Linux program: the machine is a data folder (registry file and drive C: folder) and the
// X display. Nothing is written at start-up: the data folder is made by the first registry
// write.

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/MinimizedStart.h"
#include "app/StandardDescriptors.h"
#include "app/Startup.h"
#include "platform/fonts/FontconfigFonts.h"
#include "platform/posix/DataRoot.h"
#include "platform/posix/PosixFileSystem.h"
#include "platform/posix/PosixProgramStarter.h"
#include "platform/posix/RegFileHive.h"
#include "platform/rules/FileProfileReader.h"
#include "platform/seams/Machine.h"
#include "platform/seams/MachineNotes.h"
#include "platform/x11/X11WindowHost.h"

namespace {

void Say(const std::string& line) {
  std::fprintf(stderr, "duarelle: %s\n", line.c_str());
}

// A first run on an empty drive explains itself on standard error, beside the message box.
class StandardErrorNotes : public MachineNotes {
 public:
  explicit StandardErrorNotes(const DataRoot& root) : root_(root) {}
  void NoInstallationFound() override { Say(root_.NoInstallationHint()); }

 private:
  const DataRoot& root_;
};

// Help, version and a refused command line need no machine: answered here, on the terminal.
std::optional<int> AnswerWithoutMachine(const StartRequest& request) {
  switch (request.mode) {
    case StartMode::Help:
      std::fputs(UsageText().c_str(), stdout);
      return ExitCode::Success;
    case StartMode::Version:
      std::printf("%s\n", VersionText().c_str());
      return ExitCode::Success;
    case StartMode::Refused:
      Say(request.problem);
      std::fputs(UsageText().c_str(), stderr);
      return ExitCode::Usage;
    case StartMode::Launcher:
    case StartMode::SearchAgain:
    case StartMode::Edition:
      break;
  }
  return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
  OpenClosedStandardDescriptors();
  const StartRequest request =
      ParseCommandLine(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
  if (const std::optional<int> answered = AnswerWithoutMachine(request)) {
    return std::fflush(stdout) == 0 ? *answered : ExitCode::Failure;
  }
  const DataRoot root = DataRoot::FromEnvironment();
  Say(root.Announcement());
  std::string problem;
  std::unique_ptr<X11WindowHost> windows = X11WindowHost::Open(problem);
  if (!windows) {
    const char* display = std::getenv("DISPLAY");
    const std::string name =
        display != nullptr && *display != '\0' ? display : "(DISPLAY is not set)";
    Say(problem.empty() ? "cannot open the X display " + name
                        : "cannot draw on the X display " + name + ": " + problem);
    return 1;
  }
  RegFileHive registry(root.RegistryFile());
  PosixFileSystem drive(root.DriveC().string());
  FileProfileReader profiles(drive);
  PosixProgramStarter programs(root.DriveC());
  StandardErrorNotes notes(root);
  FontconfigFonts fonts;
  // DUARELLE_START_MINIMIZED=1 asks for a minimized start, as a "run minimized" entry would.
  const HostShowState startup =
      StartupShowStateFrom([](const char* name) { return std::getenv(name); });
  Machine machine{registry, drive, profiles, programs, *windows, fonts, &notes, startup};
  const int code = RunDuarelle(machine, request);
  if (code == ExitCode::NotInstalled) {
    Say("Skarrow WC " + std::string(ProfileOf(request.edition).subkeyName) +
        " was not found on drive C: (" + root.DriveC().string() + ")");
  }
  return code;
}
