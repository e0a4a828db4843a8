#include "tools/snapshot/Scene.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/Startup.h"
#include "editions/EditionProfiles.h"
#include "editions/memory/ClientIni.h"
#include "editions/memory/EditionKeys.h"
#include "platform/fonts/folder/FolderFonts.h"
#include "platform/memory/GatedFileSystem.h"
#include "platform/memory/machine/MemoryMachine.h"
#include "platform/toolkit/drawing/Canvas.h"
#include "ui/About.h"
#include "ui/Launcher.h"

namespace {

// Where an installed edition lives.
std::string FolderOf(Edition edition) {
  return "C:\\Juegos\\Skarrow " + std::string(ProfileOf(edition).subkeyName) + "\\";
}

// The ground around the windows where a picture shows more than one.
constexpr TColor kDesktop = 0x3A6EA5;

// A whole machine in memory around the program, on a screen of 1024 x 768 pixels at 96 dpi,
// or as many more as a denser screen of the same size has.
struct Bench {
  explicit Bench(int dpi) : memory(ProjectFonts(), ScreenAtDpi(dpi)) {}

  MemoryMachine memory;
  // Holds back the folders opened after the first few until let go, so that the search stands
  // still (at a known count of folders read) while the picture is taken on the program's thread.
  GatedFileSystem drive{memory.files};
  Machine machine = memory.Through(drive);
  EditionKeys keys{memory.hive};

  std::optional<TBitmap> picture;

  void EveryEditionInstalled() {
    for (Edition edition : AllEditions)
      keys.PutEditionKey(edition, FolderOf(edition), ProfileOf(edition).versionAtDetection);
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
       PutClientIni(bench.memory.files, FolderOf(Edition::Latino), Edition::Latino);
       // Held at its first listing, the search keeps the banner up until the picture is taken.
       bench.drive.SetGate(0);
       bench.memory.host.OnTimedWait = [&bench] {
         if (!bench.picture) {
           bench.CaptureLauncher();
           bench.drive.Open();
         }
       };
     }},
    {"detecting-count",
     [](Bench& bench) {
       // A long search: after a second the banner shows the folders read, here 12,345.
       PutClientIni(bench.memory.files, FolderOf(Edition::Latino), Edition::Latino);
       for (int i = 0; i < 12400; ++i) {
         bench.memory.files.AddFolder("C:\\Datos\\" + std::to_string(i / 100) + "\\" +
                                      std::to_string(i % 100) + "\\");
       }
       bench.drive.SetGate(12345);
       bench.memory.host.OnTimedWait = [&bench] {
         if (!bench.picture && Launcher->Progreso->Visible()) {
           bench.CaptureLauncher();
           bench.drive.Open();
         }
       };
     }},
    {"choices",
     [](Bench& bench) {
       bench.EveryEditionInstalled();
       bench.memory.Then([&bench] { bench.CaptureLauncher(); });
     }},
    {"pressed-close",
     [](Bench& bench) {
       bench.EveryEditionInstalled();
       bench.memory.Then([&bench] { bench.memory.Press(Launcher, Launcher->BtClose); });
       bench.memory.Then([&bench] { bench.CaptureLauncher(); });
     }},
    {"pressed-minimize",
     [](Bench& bench) {
       bench.EveryEditionInstalled();
       bench.memory.Then([&bench] { bench.memory.Press(Launcher, Launcher->BtMin); });
       bench.memory.Then([&bench] { bench.CaptureLauncher(); });
     }},
    {"hover",
     [](Bench& bench) {
       bench.EveryEditionInstalled();
       bench.memory.Then([&bench] { bench.memory.MoveOver(Launcher, Launcher->SKLatino); });
       bench.memory.Then([&bench] { bench.CaptureLauncher(); });
     }},
    {"keyboard",
     [](Bench& bench) {
       // Tab: the first choice has the keyboard focus, shown with its rectangle and grown.
       bench.EveryEditionInstalled();
       bench.memory.Then(
           [&bench] { bench.memory.host.Key(MemoryMachine::WindowOf(Launcher), HostKey::Tab); });
       bench.memory.Then([&bench] { bench.CaptureLauncher(); });
     }},
    {"about",
     [](Bench& bench) {
       bench.EveryEditionInstalled();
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
