#include "app/Startup.h"

#include <exception>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#if __has_include(<cxxabi.h>)
#include <cxxabi.h>

#include <cstdlib>
#endif

#include "discovery/DriveSearch.h"
#include "editions/Activation.h"
#include "editions/EditionImport.h"
#include "editions/EditionKey.h"
#include "editions/VersionSync.h"
#include "editions/WriteRecord.h"
#include "platform/api/Registry.h"
#include "platform/seams/Machine.h"
#include "platform/seams/RegistryHive.h"
#include "platform/toolkit/widgets/Toolkit.h"
#include "ui/About.h"
#include "ui/Launcher.h"
#include "ui/Layout.h"

namespace {

#ifdef _WIN32
constexpr const char* kModuleName = "duarelle.exe";
#else
constexpr const char* kModuleName = "duarelle";
#endif

// The class name of a failure, as readable as the compiler lets it be.
std::string KindOf(const std::exception& failure) {
  const char* raw = typeid(failure).name();
#if __has_include(<cxxabi.h>)
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> readable(
      abi::__cxa_demangle(raw, nullptr, nullptr, &status), std::free);
  if (status == 0 && readable) {
    return readable.get();
  }
#endif
  return raw;
}

void ShowStartupFailure(WindowHost& host, TApplication* application,
                        const std::exception& failure) {
  const std::string text = "Exception " + KindOf(failure) + " in module " + kModuleName + ".\n" +
                           TApplication::ErrorBoxText(failure.what());
  const std::string caption = "Application Error";
  if (!host.ShowNativeMessageBox(nullptr, text, caption, HostMessageIcon::Stop) &&
      application != nullptr) {
    application->ShowMessageBox(text, caption, HostMessageIcon::Stop);
  }
}

// While the application lives, a registry write that waits for another program keeps its
// windows answering the system. A close meanwhile gives the wait up: the write is not made, and
// what was to follow it (the client's start after a click) does not happen.
class AnsweringWhileRegistryWaits {
 public:
  AnsweringWhileRegistryWaits(RegistryHive& registry, TApplication& application)
      : registry_(registry) {
    registry_.WhileWaiting([&application] {
      if (!application.HandleSystemMessages()) {
        throw EAbort();
      }
    });
  }
  ~AnsweringWhileRegistryWaits() { registry_.WhileWaiting(nullptr); }
  AnsweringWhileRegistryWaits(const AnsweringWhileRegistryWaits&) = delete;
  AnsweringWhileRegistryWaits& operator=(const AnsweringWhileRegistryWaits&) = delete;

 private:
  RegistryHive& registry_;
};

// The window references hold their windows only while the application owns them.
struct WindowReferences {
  WindowReferences() = default;
  WindowReferences(const WindowReferences&) = delete;
  WindowReferences& operator=(const WindowReferences&) = delete;
  ~WindowReferences() {
    About = nullptr;
    Launcher = nullptr;
  }
};

// Whether every edition key is sound, as detection takes them: a key that is missing, damaged or
// short of a value is searched for and mended first, as a start of the launcher does.
bool EveryEditionKeySound(RegistryHive& hive) {
  TRegistry registry(hive);
  registry.SetRootKey(HKEY_LOCAL_MACHINE);
  for (Edition edition : AllEditions) {
    if (!SoundEditionKey(registry, EditionKeyPath(edition))) {
      return false;
    }
  }
  return true;
}

// Where both editions are recorded, starting one needs no window: the versions are brought up
// to the client's, as a start of the launcher does, then the edition is started as a click does.
int StartRecordedEdition(Machine& machine, TApplication& application, Edition edition) {
  try {
    // A switch or an import that an earlier run left unfinished is finished first.
    FinishInterruptedWrite(machine.registry);
    SyncVersions(machine.registry);
    LaunchEdition(machine.registry, machine.programs, edition);
  } catch (const std::exception& failure) {
    application.ShowException(failure);
    return ExitCode::Failure;
  }
  return ExitCode::Success;
}

int ExitCodeOf(StartOutcome outcome) {
  switch (outcome) {
    case StartOutcome::Failed:
    case StartOutcome::Closed:
      return ExitCode::Failure;
    case StartOutcome::NotInstalled:
      return ExitCode::NotInstalled;
    case StartOutcome::None:
    case StartOutcome::Started:
      break;
  }
  return ExitCode::Success;
}

}  // namespace

std::unique_ptr<DriveSearch> SearchAhead(RegistryHive& registry, FileSystem& drive,
                                         const StartRequest& request, HostShowState startup) {
  // A start minimized detects only at the first restore, which may be long after.
  if (startup == HostShowState::Minimized) {
    return nullptr;
  }
  // Keys that cannot be read, or a search that cannot start, are the detection's to report, in
  // the window.
  try {
    if (request.mode != StartMode::SearchAgain && EveryEditionKeySound(registry)) {
      return nullptr;
    }
    return std::make_unique<DriveSearch>(drive);
  } catch (const std::exception&) {
    return nullptr;
  }
}

int RunDuarelle(Machine& machine, const StartRequest& request) {
  return RunDuarelle(machine, request,
                     SearchAhead(machine.registry, machine.drive, request, machine.startup));
}

int RunDuarelle(Machine& machine, const StartRequest& request,
                std::unique_ptr<DriveSearch> searchAhead) {
  const WindowReferences references;
  std::unique_ptr<TApplication> application;
  try {
    application = std::make_unique<TApplication>(machine.windows, machine.fonts);
    application->SetStartupShowState(machine.startup);
    application->SetTitle("Duarelle");
    // Both sizes, and each at 1.5 and 2 times for denser screens: the system picks.
    application->SetIcon({AssetBitmap("icon-32.png"), AssetBitmap("icon-16.png"),
                          AssetBitmap("icon-48.png"), AssetBitmap("icon-24.png"),
                          AssetBitmap("icon-64.png")});
    LauncherStart start;
    start.searchAgain = request.mode == StartMode::SearchAgain;
    if (request.mode == StartMode::Edition) {
      start.edition = request.edition;
    }
    Launcher = application->CreateForm<TLauncher>(machine, start, std::move(searchAhead));
    About = application->CreateForm<TAbout>();
  } catch (const std::exception& failure) {
    ShowStartupFailure(machine.windows, application.get(), failure);
    return ExitCode::Failure;
  }
  if (request.mode == StartMode::Edition && EveryEditionKeySound(machine.registry)) {
    return StartRecordedEdition(machine, *application, request.edition);
  }
  const AnsweringWhileRegistryWaits answering(machine.registry, *application);
  application->Run();
  return Launcher != nullptr ? ExitCodeOf(Launcher->Outcome()) : ExitCode::Success;
}
