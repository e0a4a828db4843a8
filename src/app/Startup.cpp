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
// windows answering the system.
class AnsweringWhileRegistryWaits {
 public:
  AnsweringWhileRegistryWaits(RegistryHive& registry, TApplication& application)
      : registry_(registry) {
    registry_.WhileWaiting([&application] { application.HandleSystemMessages(); });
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

}  // namespace

int RunDuarelle(Machine& machine) {
  const WindowReferences references;
  std::unique_ptr<TApplication> application;
  try {
    application = std::make_unique<TApplication>(machine.windows);
    application->SetTitle("Duarelle");
    // Both sizes, and each at 1.5 and 2 times for denser screens: the system picks.
    application->SetIcon({AssetBitmap("icon-32.png"), AssetBitmap("icon-16.png"),
                          AssetBitmap("icon-48.png"), AssetBitmap("icon-24.png"),
                          AssetBitmap("icon-64.png")});
    Launcher = application->CreateForm<TLauncher>(machine);
    About = application->CreateForm<TAbout>();
  } catch (const std::exception& failure) {
    ShowStartupFailure(machine.windows, application.get(), failure);
    return 1;
  }
  const AnsweringWhileRegistryWaits answering(machine.registry, *application);
  application->Run();
  return 0;
}
