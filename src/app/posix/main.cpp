// The Linux program: the machine is a Wine prefix where the game is installed (its registry,
// its drive C:, its Wine), or else a data folder (registry file and drive C: folder), and the X
// display. Nothing is written at start-up but the choice of a prefix found: the data folder is
// made by the first registry write.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/CommandLine.h"
#include "app/MinimizedStart.h"
#include "app/StandardDescriptors.h"
#include "app/Startup.h"
#include "app/posix/PrefixChoice.h"
#include "discovery/DriveSearch.h"
#include "platform/fonts/FontconfigFonts.h"
#include "platform/posix/DataRoot.h"
#include "platform/posix/PosixFileSystem.h"
#include "platform/posix/PosixProgramStarter.h"
#include "platform/posix/RegFileHive.h"
#include "platform/posix/WinePrefixHive.h"
#include "platform/posix/WineProgramStarter.h"
#include "platform/rules/FileProfileReader.h"
#include "platform/seams/Machine.h"
#include "platform/seams/MachineNotes.h"
#include "platform/x11/X11WindowHost.h"

namespace {

void Say(const std::string& line) {
  std::fprintf(stderr, "duarelle: %s\n", line.c_str());
}

// Where the README is for this copy of the program: in PREFIX/share/doc/duarelle beside an
// installed one (PREFIX/bin/duarelle), else, for a build, in the source folder.
std::string ReadmePlace() {
  std::error_code error;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) {
    const std::filesystem::path docs = self.parent_path().parent_path() / "share/doc/duarelle";
    for (const char* name : {"README.md", "README.md.gz"}) {
      if (std::filesystem::exists(docs / name, error))
        return (docs / name).string();
    }
  }
  return "README.md in the source folder";
}

// A first run on an empty drive explains itself on standard error, beside the message box.
class StandardErrorNotes : public MachineNotes {
 public:
  explicit StandardErrorNotes(std::vector<std::string> hint) : hint_(std::move(hint)) {}
  void NoInstallationFound() override {
    for (const std::string& line : hint_)
      Say(line);
  }

 private:
  std::vector<std::string> hint_;
};

const char* Environment(const char* name) {
  return std::getenv(name);
}

// Help, version and a refused command line need no machine: answered here, on the terminal.
std::optional<int> AnswerWithoutMachine(const StartRequest& request) {
  switch (request.mode) {
    case StartMode::Help:
      std::fputs((UsageText() + PrefixUsageText()).c_str(), stdout);
      return ExitCode::Success;
    case StartMode::Version:
      std::printf("%s\n", VersionText().c_str());
      return ExitCode::Success;
    case StartMode::Refused:
      Say(request.problem);
      std::fputs((UsageText() + PrefixUsageText()).c_str(), stderr);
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
  const unsigned closed = OpenClosedStandardDescriptors();
  std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  std::string optionProblem;
  const PrefixOptions prefixOptions = TakePrefixOptions(arguments, optionProblem);
  StartRequest request = ParseCommandLine(arguments);
  if (!optionProblem.empty() && request.mode != StartMode::Help) {
    request.mode = StartMode::Refused;
    request.problem = optionProblem;
  }
  if (const std::optional<int> answered = AnswerWithoutMachine(request)) {
    // An answer that nobody can read is no success: a closed output, or one that refused it.
    const bool toOutput = request.mode == StartMode::Help || request.mode == StartMode::Version;
    if (toOutput && (closed & 2u) != 0) {
      Say("cannot write the answer: standard output is closed");
      return ExitCode::Failure;
    }
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
      Say(std::string("cannot write the answer to standard output: ") + std::strerror(errno));
      return ExitCode::Failure;
    }
    return *answered;
  }
  const DataRoot root = DataRoot::FromEnvironment();
  const PrefixMemory memory{root.Root() / "wine-prefix"};
  if (prefixOptions.list) {
    const std::string list = PrefixListText(Environment, prefixOptions);
    std::fputs(list.c_str(), stdout);
    if (list.empty())
      Say("no Wine prefix found (~/.wine, Lutris, Heroic, Bottles, Steam)");
    std::vector<std::string> notes;
    const std::optional<ChosenPrefix> used =
        ChoosePrefix(prefixOptions, Environment, memory, notes, false);
    for (const std::string& note : notes)
      Say(note);
    Say(used ? "the launcher uses the Wine prefix " + used->folder.string() + " (" + used->how + ")"
             : "the launcher uses the " + root.Announcement());
    return std::fflush(stdout) == 0 ? ExitCode::Success : ExitCode::Failure;
  }
  std::vector<std::string> notesOnChoice;
  const std::optional<ChosenPrefix> prefix =
      ChoosePrefix(prefixOptions, Environment, memory, notesOnChoice);
  for (const std::string& note : notesOnChoice)
    Say(note);
  if (prefixOptions.prefix && !prefix)
    return ExitCode::Usage;
  if (prefix && prefix->how == "--prefix")
    RememberPrefix(memory, *prefix, notesOnChoice);
  const std::filesystem::path driveC =
      prefix ? prefix->folder / "dosdevices" / "c:" : root.DriveC();
  if (prefix) {
    Say("Wine prefix " + prefix->folder.string() + " (" + prefix->how +
        "; wine: " + prefix->wine.Text() + "), drive C: " + driveC.string());
  } else {
    Say(root.Announcement());
  }
  std::unique_ptr<RegistryHive> registry;
  std::unique_ptr<ProgramStarter> programs;
  if (prefix) {
    registry = std::make_unique<WinePrefixHive>(prefix->folder, prefix->wine);
    programs = std::make_unique<WineProgramStarter>(prefix->folder, prefix->wine);
  } else {
    registry = std::make_unique<RegFileHive>(root.RegistryFile());
    programs = std::make_unique<PosixProgramStarter>(root.DriveC());
  }
  PosixFileSystem drive(driveC.string());
  FileProfileReader profiles(drive);
  // DUARELLE_START_MINIMIZED=1 asks for a minimized start, as a "run minimized" entry would.
  const HostShowState startup =
      StartupShowStateFrom([](const char* name) { return std::getenv(name); });
  // A first run's search reads the drive while the display is opened and the windows are made.
  std::unique_ptr<DriveSearch> searchAhead = SearchAhead(*registry, drive, request, startup);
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
  StandardErrorNotes notes(
      prefix ? std::vector<std::string>{"no installation on drive C: of the Wine prefix " +
                                        prefix->folder.string() +
                                        " (the game's folder holds KelLauncher.INI)"}
             : root.NoInstallationHint(ReadmePlace()));
  FontconfigFonts fonts;
  Machine machine{*registry, drive, profiles, *programs, *windows, fonts, &notes, startup};
  const int code = RunDuarelle(machine, request, std::move(searchAhead));
  if (code == ExitCode::NotInstalled) {
    Say("Skarrow WC " + std::string(ProfileOf(request.edition).subkeyName) +
        " was not found on drive C: (" + driveC.string() + ")");
  }
  return code;
}
