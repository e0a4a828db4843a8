#include "tools/snapshot/Scene.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <memory>

#include "app/Startup.h"
#include "editions/EditionProfiles.h"
#include "editions/KeyPaths.h"
#include "platform/FileProfileReader.h"
#include "platform/Machine.h"
#include "platform/fonts/FontconfigFonts.h"
#include "platform/headless/HeadlessHost.h"
#include "platform/memory/MemoryFileSystem.h"
#include "platform/memory/MemoryHive.h"
#include "platform/memory/RecordingStarter.h"
#include "platform/toolkit/Canvas.h"
#include "platform/toolkit/Dpi.h"
#include "ui/About.h"
#include "ui/Launcher.h"

namespace {

// The ground around the windows where a picture shows more than one.
constexpr TColor kDesktop = 0x3A6EA5;

// Drive C: that tells when it is first searched: the moment the banner is up.
class WatchedDrive : public FileSystem {
 public:
  explicit WatchedDrive(FileSystem& inner) : inner_(inner) {}

  std::unique_ptr<DirectoryListing> List(std::string_view pattern, int wanted) override {
    if (!searched_) {
      searched_ = true;
      if (OnFirstSearch) {
        OnFirstSearch();
      }
    }
    return inner_.List(pattern, wanted);
  }
  std::unique_ptr<ByteStream> OpenRead(std::string_view path) override {
    return inner_.OpenRead(path);
  }

  std::function<void()> OnFirstSearch;

 private:
  FileSystem& inner_;
  bool searched_ = false;
};

// A whole machine in memory around the program, on a screen of 1024 x 768 pixels at 96 dpi,
// or as many more as a denser screen of the same size has.
struct Bench {
  explicit Bench(int dpi) : host(fonts, {ScaleToDpi(1024, dpi), ScaleToDpi(768, dpi), dpi}) {}

  FontconfigFonts fonts;
  HeadlessHost host;
  MemoryHive hive;
  MemoryFileSystem files;
  WatchedDrive drive{files};
  FileProfileReader profiles{files};
  RecordingStarter programs;
  Machine machine{hive, drive, profiles, programs, host};

  std::optional<TBitmap> picture;
  // What the user does, one step each time the program waits for input.
  std::deque<std::function<void()>> steps;

  void PutEditionKey(Edition edition, std::string_view location) {
    const EditionProfile& profile = ProfileOf(edition);
    const std::string key = EditionsKeyPath + EditionSuffix(edition);
    hive.PutString(key, "Location", location);
    hive.PutString(key, "Url_Fetch", profile.defaultUrlFetch);
    hive.PutString(key, "Url_Notice", profile.defaultUrlNotice);
    hive.PutString(key, "Url_ForgotPwd", profile.defaultUrlForgotPwd);
    hive.PutString(key, "Url_Signup", profile.defaultUrlSignup);
    hive.PutString(key, "IP", profile.brokerHost);
    hive.PutString(key, "BuddyIP", profile.buddyHost);
    hive.PutInteger(key, "Version", profile.versionAtDetection);
  }

  void BothEditionsInstalled() {
    PutEditionKey(Edition::Latino, "C:\\Juegos\\Skarrow Latino\\");
    PutEditionKey(Edition::Internacional, "C:\\Juegos\\Skarrow Inter\\");
  }

  static HeadlessWindow* WindowOf(const TForm* form) {
    return form == nullptr ? nullptr : static_cast<HeadlessWindow*>(form->Handle());
  }

  // The visible windows as the screen shows them, over the smallest area holding them all.
  void Capture(const std::vector<HeadlessWindow*>& windows) {
    std::vector<HeadlessWindow*> shown;
    for (HeadlessWindow* window : windows) {
      if (window != nullptr && window->Visible() && window->PresentCount() > 0) {
        shown.push_back(window);
      }
    }
    if (shown.empty()) {
      return;
    }
    int left = shown.front()->Position().x;
    int top = shown.front()->Position().y;
    int right = left;
    int bottom = top;
    for (const HeadlessWindow* window : shown) {
      left = std::min(left, window->Position().x);
      top = std::min(top, window->Position().y);
      right = std::max(right, window->Position().x + window->PresentedWidth());
      bottom = std::max(bottom, window->Position().y + window->PresentedHeight());
    }
    TBitmap screen(right - left, bottom - top, kDesktop);
    TCanvas canvas(screen);
    for (const HeadlessWindow* window : shown) {
      TBitmap face(window->PresentedWidth(), window->PresentedHeight());
      face.Pixels() = window->Presented();
      for (std::uint32_t& pixel : face.Pixels()) {
        pixel |= 0xFF000000u;  // presented alpha means nothing
      }
      canvas.Draw(window->Position().x - left, window->Position().y - top, face);
    }
    picture = std::move(screen);
  }

  void CaptureLauncher() { Capture({WindowOf(Launcher)}); }
  void CaptureAbout() { Capture({WindowOf(About)}); }
  void CaptureScreen() { Capture(host.Windows()); }

  // A pointer action at the middle of a launcher control.
  void Press(const TControl* control) {
    host.Press(WindowOf(Launcher), HostButton::Left, MiddleX(control), MiddleY(control));
  }
  void Click(const TControl* control) {
    Press(control);
    host.Release(WindowOf(Launcher), HostButton::Left, MiddleX(control), MiddleY(control));
  }
  void MoveOver(const TControl* control) {
    host.Move(WindowOf(Launcher), MiddleX(control), MiddleY(control));
  }
  static int MiddleX(const TControl* control) { return control->Left() + control->Width() / 2; }
  static int MiddleY(const TControl* control) { return control->Top() + control->Height() / 2; }

  std::optional<TBitmap> Run() {
    host.OnIdle = [this] {
      if (!steps.empty()) {
        const std::function<void()> step = std::move(steps.front());
        steps.pop_front();
        step();
      }
    };
    RunDuarelle(machine);
    return std::move(picture);
  }
};

using SceneSetup = void (*)(Bench&);

struct SceneEntry {
  std::string_view name;
  SceneSetup setup;
};

const SceneEntry kScenes[] = {
    {"detecting",
     [](Bench& bench) {
       // Neither edition is known yet: the drive is searched under the banner.
       bench.files.AddFile(
           "C:\\Juegos\\Skarrow Latino\\KelLauncher.INI",
           "[KelLauncher]\r\nIp=" + std::string(ProfileOf(Edition::Latino).brokerHost) + "\r\n");
       bench.drive.OnFirstSearch = [&bench] { bench.CaptureLauncher(); };
     }},
    {"choices",
     [](Bench& bench) {
       bench.BothEditionsInstalled();
       bench.steps.push_back([&bench] { bench.CaptureLauncher(); });
     }},
    {"pressed-close",
     [](Bench& bench) {
       bench.BothEditionsInstalled();
       bench.steps.push_back([&bench] { bench.Press(Launcher->BtClose); });
       bench.steps.push_back([&bench] { bench.CaptureLauncher(); });
     }},
    {"pressed-minimize",
     [](Bench& bench) {
       bench.BothEditionsInstalled();
       bench.steps.push_back([&bench] { bench.Press(Launcher->BtMin); });
       bench.steps.push_back([&bench] { bench.CaptureLauncher(); });
     }},
    {"hover",
     [](Bench& bench) {
       bench.BothEditionsInstalled();
       bench.steps.push_back([&bench] { bench.MoveOver(Launcher->SKLatino); });
       bench.steps.push_back([&bench] { bench.CaptureLauncher(); });
     }},
    {"about",
     [](Bench& bench) {
       bench.BothEditionsInstalled();
       bench.steps.push_back([&bench] { bench.Click(Launcher->Acerca); });
       bench.steps.push_back([&bench] { bench.CaptureAbout(); });
     }},
    {"no-version",
     [](Bench& bench) {
       // Nothing installed: the message is drawn over the launcher.
       bench.host.SetNativeMessageBoxes(false);
       bench.steps.push_back([&bench] { bench.CaptureScreen(); });
     }},
};

}  // namespace

const std::vector<std::string_view>& SceneNames() {
  static const std::vector<std::string_view> names = [] {
    std::vector<std::string_view> list;
    for (const SceneEntry& scene : kScenes) {
      list.push_back(scene.name);
    }
    return list;
  }();
  return names;
}

std::optional<TBitmap> TakeSnapshot(std::string_view scene, int dpi) {
  for (const SceneEntry& entry : kScenes) {
    if (entry.name == scene) {
      // Each run starts as a fresh program would.
      DetectionDone = false;
      Bench bench(dpi);
      entry.setup(bench);
      return bench.Run();
    }
  }
  return std::nullopt;
}
