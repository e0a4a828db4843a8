#include "tools/snapshot/Scene.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "app/Startup.h"
#include "editions/EditionProfiles.h"
#include "editions/memory/ClientIni.h"
#include "editions/memory/EditionKeys.h"
#include "platform/fonts/folder/FolderFonts.h"
#include "platform/memory/machine/MemoryMachine.h"
#include "platform/toolkit/drawing/Canvas.h"
#include "ui/About.h"
#include "ui/Launcher.h"

namespace {

// Where the installed editions live.
const std::string kLatinoFolder = "C:\\Juegos\\Skarrow Latino\\";
const std::string kInterFolder = "C:\\Juegos\\Skarrow Inter\\";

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
  explicit Bench(int dpi) : memory(ProjectFonts(), ScreenAtDpi(dpi)) {}

  MemoryMachine memory;
  WatchedDrive drive{memory.files};
  Machine machine = memory.Through(drive);
  EditionKeys keys{memory.hive};

  std::optional<TBitmap> picture;

  void BothEditionsInstalled() {
    keys.PutEditionKey(Edition::Latino, kLatinoFolder,
                       ProfileOf(Edition::Latino).versionAtDetection);
    keys.PutEditionKey(Edition::Internacional, kInterFolder,
                       ProfileOf(Edition::Internacional).versionAtDetection);
  }

  // The visible windows as the screen shows them, over the smallest area holding them all.
  void Capture(const std::vector<HeadlessNativeWindow*>& windows) {
    std::vector<HeadlessNativeWindow*> shown;
    for (HeadlessNativeWindow* window : windows) {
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
    for (const HeadlessNativeWindow* window : shown) {
      left = std::min(left, window->Position().x);
      top = std::min(top, window->Position().y);
      right = std::max(right, window->Position().x + window->PresentedWidth());
      bottom = std::max(bottom, window->Position().y + window->PresentedHeight());
    }
    TBitmap screen(right - left, bottom - top, kDesktop);
    TCanvas canvas(screen);
    for (const HeadlessNativeWindow* window : shown) {
      TBitmap face(window->PresentedWidth(), window->PresentedHeight());
      face.Pixels() = window->Presented();
      for (std::uint32_t& pixel : face.Pixels()) {
        pixel |= 0xFF000000u;  // presented alpha means nothing
      }
      canvas.Draw(window->Position().x - left, window->Position().y - top, face);
    }
    picture = std::move(screen);
  }

  void CaptureLauncher() { Capture({MemoryMachine::WindowOf(Launcher)}); }
  void CaptureAbout() { Capture({MemoryMachine::WindowOf(About)}); }
  void CaptureScreen() { Capture(memory.host.Windows()); }

  std::optional<TBitmap> Run() {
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
       PutClientIni(bench.memory.files, kLatinoFolder, Edition::Latino);
       bench.drive.OnFirstSearch = [&bench] { bench.CaptureLauncher(); };
     }},
    {"choices",
     [](Bench& bench) {
       bench.BothEditionsInstalled();
       bench.memory.Then([&bench] { bench.CaptureLauncher(); });
     }},
    {"pressed-close",
     [](Bench& bench) {
       bench.BothEditionsInstalled();
       bench.memory.Then([&bench] { bench.memory.Press(Launcher, Launcher->BtClose); });
       bench.memory.Then([&bench] { bench.CaptureLauncher(); });
     }},
    {"pressed-minimize",
     [](Bench& bench) {
       bench.BothEditionsInstalled();
       bench.memory.Then([&bench] { bench.memory.Press(Launcher, Launcher->BtMin); });
       bench.memory.Then([&bench] { bench.CaptureLauncher(); });
     }},
    {"hover",
     [](Bench& bench) {
       bench.BothEditionsInstalled();
       bench.memory.Then([&bench] { bench.memory.MoveOver(Launcher, Launcher->SKLatino); });
       bench.memory.Then([&bench] { bench.CaptureLauncher(); });
     }},
    {"keyboard",
     [](Bench& bench) {
       // Tab: the first choice has the keyboard focus, shown with its rectangle and grown.
       bench.BothEditionsInstalled();
       bench.memory.Then(
           [&bench] { bench.memory.host.Key(MemoryMachine::WindowOf(Launcher), HostKey::Tab); });
       bench.memory.Then([&bench] { bench.CaptureLauncher(); });
     }},
    {"about",
     [](Bench& bench) {
       bench.BothEditionsInstalled();
       bench.memory.Then([&bench] { bench.memory.Click(Launcher, Launcher->Acerca); });
       bench.memory.Then([&bench] { bench.CaptureAbout(); });
     }},
    {"no-version",
     [](Bench& bench) {
       // Nothing installed: the message is drawn over the launcher.
       bench.memory.host.SetNativeMessageBoxes(false);
       bench.memory.Then([&bench] { bench.CaptureScreen(); });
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
