// The launcher window while detection searches the drive on other threads: it answers the
// system, shows how far a long search is, acts on no control but the window's frame, and a close
// cancels the search.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "app/CommandLine.h"
#include "platform/memory/GatedFileSystem.h"
#include "ui/UiFixture.h"

namespace {

using Clock = std::chrono::steady_clock;
// How long a test waits for what it expects before it gives up; never a judged time.
constexpr std::chrono::seconds kPatience{30};

class DetectionBusy : public UiTest {
 protected:
  DetectionBusy() {
    // Folders in front of the installation, which comes last in the search order.
    for (int i = 0; i < 40; ++i) {
      files.AddFolder("C:\\Datos\\" + std::to_string(i) + "\\");
    }
    PutClientIni(files, kLatinoFolder, Edition::Latino);
  }
  ~DetectionBusy() override { drive.Open(); }

  void StartThroughGate() {
    app = std::make_unique<TApplication>(host, fonts);
    app->SetTitle("Duarelle");
    Launcher = app->CreateForm<TLauncher>(gated);
    About = app->CreateForm<TAbout>();
    app->Run();
  }

  // Runs `step` once, at the first wait of the window's thread during the search.
  void AtFirstBusyWait(std::function<void()> step) {
    host.OnTimedWait = [this, step = std::move(step), done = false]() mutable {
      if (!done) {
        done = true;
        step();
      }
    };
  }

  // True when what the window shows in the count's box differs from the banner picture there.
  bool CountDrawn() const {
    const TLabel* count = Launcher->Progreso;
    const TImage* banner = Launcher->Versiones;
    for (int y = count->Top(); y < count->Top() + count->Height(); ++y) {
      for (int x = count->Left(); x < count->Left() + count->Width(); ++x) {
        const TColor shown = WindowOf(Launcher)->PresentedPixel(x, y);
        if (!NearColor(shown,
                       banner->Picture().Pixels()->Color(x - banner->Left(), y - banner->Top()),
                       8)) {
          return true;
        }
      }
    }
    return false;
  }

  bool LatinoKeyWritten() const { return keys.hive.KeyExists(EditionKeys::KeyOf(Edition::Latino)); }

  // Drive C: in front of the machine's, read on one thread at a time, that holds back the
  // opening of every folder after the gate until the test lets it go on.
  GatedFileSystem drive{files};
  FileProfileReader gatedProfiles{drive};
  Machine gated{hive, drive, gatedProfiles, programs, host, fonts};
};

TEST(SearchProgressText, CountsFoldersTheSpanishWay) {
  struct Case {
    std::uint64_t folders;
    const char* text;
  };
  // í is Windows-1252 \355.
  for (const Case& c : {Case{0, "0 carpetas le\355das"}, Case{1, "1 carpeta le\355da"},
                        Case{999, "999 carpetas le\355das"}, Case{1000, "1.000 carpetas le\355das"},
                        Case{660930, "660.930 carpetas le\355das"},
                        Case{12345678, "12.345.678 carpetas le\355das"}}) {
    EXPECT_EQ(SearchProgressText(c.folders), c.text) << c.folders;
  }
}

TEST_F(DetectionBusy, AShortSearchShowsNoCount) {
  std::size_t countsSeen = 0;
  host.OnTimedWait = [&] { countsSeen += Launcher->Progreso->Visible() ? 1 : 0; };
  StartThroughGate();
  EXPECT_EQ(countsSeen, 0u);
  EXPECT_FALSE(Launcher->Progreso->Visible());
  EXPECT_FALSE(Launcher->Versiones->Visible());
  EXPECT_TRUE(Launcher->SKLatino->Visible());
  EXPECT_TRUE(LatinoKeyWritten());
}

TEST_F(DetectionBusy, ALongSearchShowsTheFoldersReadAsTheyRise) {
  // Held back after 10 folders until the count shows them, then after 25.
  drive.SetGate(10);
  std::vector<std::string> captions;
  const Clock::time_point start = Clock::now();
  host.OnTimedWait = [&] {
    if (Clock::now() - start > kPatience) {
      drive.Open();
      return;
    }
    if (!Launcher->Progreso->Visible()) {
      return;
    }
    const std::string& caption = Launcher->Progreso->Caption();
    if (captions.empty() || captions.back() != caption) {
      captions.push_back(caption);
      // The window shows it: the banner's paper below its words is no longer plain.
      EXPECT_TRUE(CountDrawn()) << caption;
    }
    if (caption == SearchProgressText(10)) {
      drive.SetGate(25);
    } else if (caption == SearchProgressText(25)) {
      drive.Open();
    }
  };
  StartThroughGate();
  EXPECT_FALSE(drive.TimedOut());
  ASSERT_FALSE(captions.empty());
  EXPECT_EQ(captions.front(), SearchProgressText(10));
  EXPECT_EQ(captions.back(), SearchProgressText(25));
  // Detection ends as always: the count and the banner are gone, the edition is shown.
  EXPECT_FALSE(Launcher->Progreso->Visible());
  EXPECT_FALSE(Launcher->Versiones->Visible());
  EXPECT_TRUE(Launcher->SKLatino->Visible());
  EXPECT_TRUE(LatinoKeyWritten());
}

TEST_F(DetectionBusy, TheWindowAnswersTheSystemAndActsOnNoControlMeanwhile) {
  drive.SetGate(1);
  // What the user does while the search is held, one step at each wait of the window's thread
  // that finds nothing queued.
  int step = 0;
  int presentsBefore = 0;
  int presentsAfterCover = -1;
  int dragsDuringSearch = -1;
  bool minimizedDuringSearch = false;
  bool restoredDuringSearch = false;
  host.OnTimedWait = [&] {
    if (host.Pending() != 0) {
      return;
    }
    NativeWindow* window = Launcher->Handle();
    switch (step++) {
      case 0:
        presentsBefore = WindowOf(Launcher)->PresentCount();
        // Clicks on "Acerca de...", "Salir" and the hidden choice's place, a key, a drag by the
        // title, and a cover that uncovers.
        Click(Launcher, Launcher->Acerca);
        Click(Launcher, Launcher->Config1);
        Click(Launcher, Launcher->BSKLatino);
        host.Key(window, HostKey::Enter);
        Press(Launcher, Launcher->Label1);
        Release(Launcher, Launcher->Label1);
        host.Expose(window);
        break;
      case 1:
        presentsAfterCover = WindowOf(Launcher)->PresentCount();
        dragsDuringSearch = WindowOf(Launcher)->DragMoveCount();
        // The window's own minimize button, then the taskbar's restore.
        Click(Launcher, Launcher->BtMin);
        break;
      case 2:
        minimizedDuringSearch = host.Minimized() && app->Minimized();
        host.RestoreFromTaskbar();
        break;
      case 3:
        restoredDuringSearch = !app->Minimized();
        drive.Open();
        break;
      default:
        break;
    }
  };
  StartThroughGate();
  EXPECT_FALSE(drive.TimedOut());
  EXPECT_GT(presentsAfterCover, presentsBefore);
  EXPECT_EQ(dragsDuringSearch, 1);
  EXPECT_TRUE(minimizedDuringSearch);
  EXPECT_TRUE(restoredDuringSearch);
  // Nothing else acted: no About, no close, the detection ran to its end.
  EXPECT_FALSE(About->Visible());
  EXPECT_EQ(WindowOf(About), nullptr);
  EXPECT_TRUE(LatinoKeyWritten());
  EXPECT_TRUE(Launcher->SKLatino->Visible());
  EXPECT_TRUE(programs.Started().empty());
}

// The window moves by its title and by each credit line while the drive is searched, as at rest.
TEST_F(DetectionBusy, EveryLineThatDragsTheWindowDragsItWhileSearching) {
  drive.SetGate(1);
  const std::vector<std::pair<const char*, TLabel* TLauncher::*>> lines = {
      {"title", &TLauncher::Label1},
      {"motto", &TLauncher::Label2},
      {"author's name", &TLauncher::Label3},
      {"author's address", &TLauncher::Label4},
  };
  std::size_t line = 0;
  std::vector<int> drags;
  host.OnTimedWait = [&] {
    if (host.Pending() != 0) {
      return;
    }
    if (line > 0) {
      drags.push_back(WindowOf(Launcher)->DragMoveCount());
    }
    if (line == lines.size()) {
      drive.Open();
      ++line;
      return;
    }
    if (line < lines.size()) {
      TLabel* label = Launcher->*lines[line].second;
      Press(Launcher, label);
      Release(Launcher, label);
      ++line;
    }
  };
  StartThroughGate();
  EXPECT_FALSE(drive.TimedOut());
  ASSERT_EQ(drags.size(), lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(drags[i], static_cast<int>(i) + 1) << "by the " << lines[i].first;
  }
  EXPECT_TRUE(Launcher->SKLatino->Visible()) << "the search ran to its end";
}

// Font data as the windows ask for it while they are made: the first ask waits (never longer
// than the patience) until the drive has had a folder opened, and tells whether it had.
class FontsWatchingTheDrive : public FontSource {
 public:
  FontsWatchingTheDrive(FontSource& inner, const GatedFileSystem& drive)
      : inner_(inner), drive_(drive) {}
  FontBytes FontData(std::string_view family, int weight) override {
    if (!asked) {
      asked = true;
      const Clock::time_point until = Clock::now() + kPatience;
      while (drive_.Listings() == 0 && Clock::now() < until) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      driveReadMeanwhile = drive_.Listings() > 0;
    }
    return inner_.FontData(family, weight);
  }
  bool asked = false;
  bool driveReadMeanwhile = false;

 private:
  FontSource& inner_;
  const GatedFileSystem& drive_;
};

TEST_F(DetectionBusy, AFirstRunReadsTheDriveWhileTheWindowsAreMade) {
  FontsWatchingTheDrive watching(fonts, drive);
  Machine machine{hive, drive, gatedProfiles, programs, host, watching};
  Then([this] { host.CloseRequest(Launcher->Handle()); });
  EXPECT_EQ(RunDuarelle(machine), 0);
  EXPECT_TRUE(watching.asked);
  EXPECT_TRUE(watching.driveReadMeanwhile);
  EXPECT_TRUE(LatinoKeyWritten()) << "the detection took what that search found";
  EXPECT_TRUE(steps.empty());
}

// Runs whose detection does not search at once read no folder before it does.
struct NoSearchAheadCase {
  const char* name;
  bool keysSound;
  bool minimized;
};

void PrintTo(const NoSearchAheadCase& c, std::ostream* out) {
  *out << c.name;
}

class NoSearchAhead : public DetectionBusy,
                      public ::testing::WithParamInterface<NoSearchAheadCase> {};

TEST_P(NoSearchAhead, ReadsNoFolderBeforeTheDetection) {
  const NoSearchAheadCase& c = GetParam();
  if (c.keysSound) {
    BothEditionsInstalled();
  }
  gated.startup = c.minimized ? HostShowState::Minimized : HostShowState::Normal;
  Then([this, c] {
    EXPECT_EQ(drive.Listings(), 0u);
    if (c.minimized) {
      host.RestoreFromTaskbar();
    } else {
      host.CloseRequest(Launcher->Handle());
    }
  });
  if (c.minimized) {
    Then([this] {
      EXPECT_TRUE(LatinoKeyWritten()) << "the first restore detects";
      host.CloseRequest(Launcher->Handle());
    });
  }
  EXPECT_EQ(RunDuarelle(gated), 0);
  EXPECT_TRUE(steps.empty());
  if (c.keysSound) {
    EXPECT_EQ(drive.Listings(), 0u);
  }
}

INSTANTIATE_TEST_SUITE_P(Starts, NoSearchAhead,
                         ::testing::Values(NoSearchAheadCase{"BothKeysSound", true, false},
                                           NoSearchAheadCase{"StartedMinimized", false, true}),
                         [](const ::testing::TestParamInfo<NoSearchAheadCase>& param) {
                           return param.param.name;
                         });

struct CloseCase {
  const char* name;
  void (*close)(DetectionBusy& test);
};

void PrintTo(const CloseCase& c, std::ostream* out) {
  *out << c.name;
}

class CloseDuringSearch : public DetectionBusy, public ::testing::WithParamInterface<CloseCase> {
 public:
  void CloseRequest() { host.CloseRequest(Launcher->Handle()); }
  void CloseGlyph() { Click(Launcher, Launcher->BtClose); }
};

TEST_P(CloseDuringSearch, CancelsTheSearchWritesNothingAndEnds) {
  // A slow drive: the whole search would take seconds.
  for (int i = 0; i < 2000; ++i) {
    files.AddFolder("C:\\Lento\\" + std::to_string(i) + "\\");
  }
  drive.SetDelay(std::chrono::milliseconds(2));
  AtFirstBusyWait([this] { GetParam().close(*this); });
  StartThroughGate();
  EXPECT_TRUE(app->Terminated());
  EXPECT_LT(drive.Listings(), 1000u) << "the search was not cancelled";
  EXPECT_FALSE(LatinoKeyWritten());
  EXPECT_TRUE(host.MessageBoxes().empty());
  EXPECT_TRUE(programs.Started().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Close, CloseDuringSearch,
    ::testing::Values(CloseCase{"SystemRequest",
                                [](DetectionBusy& test) {
                                  static_cast<CloseDuringSearch&>(test).CloseRequest();
                                }},
                      CloseCase{"CloseGlyph",
                                [](DetectionBusy& test) {
                                  static_cast<CloseDuringSearch&>(test).CloseGlyph();
                                }}),
    [](const ::testing::TestParamInfo<CloseCase>& param) { return param.param.name; });

// A run that started nothing does not end as one that did.
TEST_F(DetectionBusy, ACloseWhileAnAskedEditionIsLookedForEndsTheRunAsSalirDoes) {
  for (int i = 0; i < 2000; ++i) {
    files.AddFolder("C:\\Lento\\" + std::to_string(i) + "\\");
  }
  drive.SetDelay(std::chrono::milliseconds(2));
  AtFirstBusyWait([this] { host.CloseRequest(Launcher->Handle()); });
  StartRequest request;
  request.mode = StartMode::Edition;
  request.edition = Edition::Latino;
  EXPECT_EQ(RunDuarelle(gated, request), ExitCode::Failure);
  EXPECT_LT(drive.Listings(), 1000u) << "the search was not cancelled";
  EXPECT_FALSE(LatinoKeyWritten());
  EXPECT_TRUE(host.MessageBoxes().empty());
  EXPECT_TRUE(programs.Started().empty());
}

TEST_F(DetectionBusy, ACloseDuringTheImportsEndsAfterTheImportThatRuns) {
  PutClientIni(files, kInterFolder, Edition::Internacional);
  drive.OnOpenRead = [this](std::string_view) {
    if (host.Pending() == 0 && !app->Terminated()) {
      host.CloseRequest(Launcher->Handle());
    }
  };
  StartThroughGate();
  EXPECT_TRUE(app->Terminated());
  // The Latino file's import, running when the close came, was written whole; the file after
  // it was not examined.
  EXPECT_EQ(keys.hive.Value(EditionKeys::KeyOf(Edition::Latino), "Location")
                ->data.substr(0, kLatinoFolder.size()),
            kLatinoFolder);
  EXPECT_TRUE(keys.hive.Value(EditionKeys::KeyOf(Edition::Latino), "Version").has_value());
  EXPECT_FALSE(keys.hive.KeyExists(EditionKeys::KeyOf(Edition::Internacional)));
  EXPECT_TRUE(host.MessageBoxes().empty());
}

}  // namespace
