// The program's whole run: start-up, the launch that ends it, and failures on the way.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "ClientValues.h"
#include "ui/UiFixture.h"

namespace {

class Startup : public UiTest {};

TEST_F(Startup, TypicalRoadCopiesTheEditionStartsItAndEnds) {
  BothEditionsInstalled();
  // This value is not among kClientValues. It is set beforehand to show that the copying leaves
  // the client's other values alone.
  keys.hive.PutString(ActiveKeyPath, "Url_Signup", "http://signup.client.invalid/");
  // The checks on the open windows have to run as a queued step, because the windows exist just
  // while RunDuarelle is running. A failed ASSERT leaves this lambda, not the test.
  Then([this] {
    ASSERT_NE(Launcher, nullptr);
    EXPECT_EQ(WindowOf(Launcher)->Params().title, "Duarelle");
    std::vector<std::pair<int, int>> icon;
    for (const HostIconImage& image : WindowOf(Launcher)->Params().icon) {
      icon.emplace_back(image.width, image.height);
    }
    EXPECT_EQ(icon,
              (std::vector<std::pair<int, int>>{{32, 32}, {16, 16}, {48, 48}, {24, 24}, {64, 64}}));
    // The window is centred on a screen of 1024 by 768, and whole-number division drops the half:
    // 589 / 2 gives 294 and 469 / 2 gives 234.
    EXPECT_EQ(Launcher->Left(), (1024 - 435) / 2);
    EXPECT_EQ(Launcher->Top(), (768 - 299) / 2);
    EXPECT_FALSE(About->Visible());
    Click(Launcher, Launcher->SKLatino);
  });
  EXPECT_EQ(RunDuarelle(machine), 0);

  const std::string latino = EditionKeys::KeyOf(Edition::Latino);
  // Both sides are read after the run, so each value must equal the edition's own, whatever that
  // is.
  for (const char* name : kClientValues) {
    EXPECT_EQ(keys.hive.Value(ActiveKeyPath, name), keys.hive.Value(latino, name)) << name;
  }
  // The address has 29 characters, and the length 30 takes in the ending zero that the registry
  // stores with it.
  EXPECT_EQ(keys.hive.Value(ActiveKeyPath, "Url_Signup")->data,
            std::string("http://signup.client.invalid/\0", 30));
  EXPECT_EQ(programs.Started(),
            std::vector<std::string>{"\"" + kLatinoFolder + "KelLauncher.exe\""});
  EXPECT_TRUE(host.MessageBoxes().empty());
  EXPECT_TRUE(host.Windows().empty());
  // The global window pointers must be null again after the run, or a later run in the same
  // process would find dangling ones.
  EXPECT_EQ(Launcher, nullptr);
  EXPECT_EQ(About, nullptr);
}

// A registry whose writes wait for another program, as a held lock makes them: each write first
// calls what keeps the windows answering, with the launcher's window to be painted again.
class WaitingHive : public RegistryHive {
 public:
  WaitingHive(RegistryHive& inner, HeadlessWindowHost& host) : inner_(inner), host_(host) {}
  std::unique_ptr<RegistryKey> OpenKey(RegistryRoot root, std::string_view path,
                                       bool create) override {
    return inner_.OpenKey(root, path, create);
  }
  std::optional<std::size_t> WriteValues(RegistryRoot root, std::string_view path, bool create,
                                         const std::vector<NamedValue>& values) override {
    if (keepAnswering_ && Launcher != nullptr) {
      HeadlessNativeWindow* window = MemoryMachine::WindowOf(Launcher);
      host_.Expose(window);
      if (OnWait) {
        OnWait();
      }
      const int before = window->PresentCount();
      keepAnswering_();
      paintedWhileWaiting += window->PresentCount() - before;
    }
    return inner_.WriteValues(root, path, create, values);
  }
  // What the user does while a write waits: it runs before the windows are kept answering.
  std::function<void()> OnWait;
  void WhileWaiting(std::function<void()> keepAnswering) override {
    keepAnswering_ = std::move(keepAnswering);
  }

  int paintedWhileWaiting = 0;

 private:
  RegistryHive& inner_;
  HeadlessWindowHost& host_;
  std::function<void()> keepAnswering_;
};

TEST_F(Startup, AWriteThatWaitsKeepsTheWindowsAnswering) {
  BothEditionsInstalled();
  WaitingHive waiting(hive, host);
  // The same machine as the fixture's, except that its registry is the waiting one.
  Machine onWaitingRegistry{waiting, files, profiles, programs, host, fonts};
  Then([this] { Click(Launcher, Launcher->SKLatino); });
  EXPECT_EQ(RunDuarelle(onWaitingRegistry), 0);
  // The number of writes in a launch is not fixed by this test, so one paint during the wait is
  // enough.
  EXPECT_GE(waiting.paintedWhileWaiting, 1);
  // Handling window messages in the middle of a write must not start the client a second time.
  EXPECT_EQ(programs.Started().size(), 1u);
}

// What the user does while a click's write waits for another program is not acted on: a key,
// another click on a choice. Only the window's frame answers, and a close gives the click up.
TEST_F(Startup, InputWhileAClickWaitsForTheRegistryStartsNothingMore) {
  BothEditionsInstalled();
  WaitingHive waiting(hive, host);
  Machine onWaitingRegistry{waiting, files, profiles, programs, host, fonts};
  // Tab puts the focus on the first choice; Enter clicks it.
  Then([this] { host.Key(WindowOf(Launcher), HostKey::Tab); });
  Then([this, &waiting] {
    waiting.OnWait = [this, &waiting] {
      waiting.OnWait = nullptr;
      host.Key(WindowOf(Launcher), HostKey::Enter);
      Click(Launcher, Launcher->SKInter);
    };
    host.Key(WindowOf(Launcher), HostKey::Enter);
  });
  EXPECT_EQ(RunDuarelle(onWaitingRegistry), 0);
  EXPECT_EQ(programs.Started(),
            std::vector<std::string>{"\"" + kLatinoFolder + "KelLauncher.exe\""});
  EXPECT_EQ(keys.hive.Value(ActiveKeyPath, "Location"),
            keys.hive.Value(EditionKeys::KeyOf(Edition::Latino), "Location"));
}

TEST_F(Startup, ACloseWhileAClickWaitsForTheRegistryGivesTheClickUp) {
  BothEditionsInstalled();
  const auto locationBefore = keys.hive.Value(ActiveKeyPath, "Location");
  const auto buddyBefore = keys.hive.Value(ActiveKeyPath, "BuddyIP");
  WaitingHive waiting(hive, host);
  Machine onWaitingRegistry{waiting, files, profiles, programs, host, fonts};
  Then([this, &waiting] {
    waiting.OnWait = [this] { host.CloseRequest(WindowOf(Launcher)); };
    Click(Launcher, Launcher->SKInter);
  });
  // Ended as "Salir" ends it: nothing written, nothing started, nothing to tell.
  EXPECT_EQ(RunDuarelle(onWaitingRegistry), ExitCode::Success);
  EXPECT_TRUE(programs.Started().empty());
  EXPECT_EQ(keys.hive.Value(ActiveKeyPath, "Location"), locationBefore);
  EXPECT_EQ(keys.hive.Value(ActiveKeyPath, "BuddyIP"), buddyBefore);
  EXPECT_TRUE(host.MessageBoxes().empty());
}

// A point in the launcher's window and the folder whose client a click there must start.
struct ClickCase {
  const char* name;
  int x;
  int y;
  std::string folder;
};

void PrintTo(const ClickCase& c, std::ostream* out) {
  *out << c.name;
}

class StartupClick : public Startup, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(StartupClick, LaunchesTheEditionOfTheChoice) {
  BothEditionsInstalled();
  Then([this] {
    // The press and release go to the window by position, so the launcher has to work out which
    // control lies under the point, as with a real mouse.
    host.Press(WindowOf(Launcher), HostButton::Left, GetParam().x, GetParam().y);
    host.Release(WindowOf(Launcher), HostButton::Left, GetParam().x, GetParam().y);
  });
  EXPECT_EQ(RunDuarelle(machine), 0);
  EXPECT_EQ(programs.Started(),
            std::vector<std::string>{"\"" + GetParam().folder + "KelLauncher.exe\""});
}

// Each edition is tried on its label and on its bar, and both must lead to the same folder.
INSTANTIATE_TEST_SUITE_P(Choices, StartupClick,
                         ::testing::Values(ClickCase{"LatinoLabel", 216, 90, kLatinoFolder},
                                           ClickCase{"LatinoBar", 40, 60, kLatinoFolder},
                                           ClickCase{"InterLabel", 217, 169, kInterFolder},
                                           ClickCase{"InterBar", 400, 190, kInterFolder}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(Startup, FailedActivationKeepsTheWindowOpenUntilALaterClickSucceeds) {
  // The editions are recorded but the client's key is missing, so the first click fails while
  // making the edition current.
  keys.PutEditionKey(Edition::Latino, kLatinoFolder, 427);
  keys.PutEditionKey(Edition::Internacional, kInterFolder, 400);
  Then([this] { Click(Launcher, Launcher->SKLatino); });
  // That this second step runs at all shows that the failed click did not end the loop.
  Then([this] {
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Duarelle|stop|Failed to set data for 'Location'"});
    EXPECT_EQ(host.MessageBoxes().front().owner, WindowOf(Launcher));
    EXPECT_TRUE(programs.Started().empty());
    EXPECT_TRUE(Launcher->Visible());
    EXPECT_TRUE(Launcher->Enabled());
    // Creating the missing key removes the cause of the failure, so the same click now works and
    // ends the run.
    keys.hive.CreateKey(ActiveKeyPath);
    Click(Launcher, Launcher->SKLatino);
  });
  EXPECT_EQ(RunDuarelle(machine), 0);
  EXPECT_EQ(programs.Started(),
            std::vector<std::string>{"\"" + kLatinoFolder + "KelLauncher.exe\""});
  // Still the one box of the first click: the successful one adds none.
  EXPECT_EQ(host.MessageBoxes().size(), 1u);
}

TEST_F(Startup, AClientThatCannotStartIsShownAndTheWindowStaysOpen) {
  BothEditionsInstalled();
  programs.RefuseStarts("File not found.");
  Then([this] { Click(Launcher, Launcher->SKInter); });
  Then([this] {
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Duarelle|stop|Failed to start '" + kInterFolder +
                                                "KelLauncher.exe': File not found."});
    EXPECT_TRUE(Launcher->Visible());
    EXPECT_TRUE(Launcher->Enabled());
    // The edition was made current before the start was tried.
    EXPECT_EQ(keys.hive.Value(ActiveKeyPath, "Location"),
              keys.hive.Value(EditionKeys::KeyOf(Edition::Internacional), "Location"));
    programs.RefuseStarts("");
    Click(Launcher, Launcher->SKInter);
  });
  EXPECT_EQ(RunDuarelle(machine), 0);
  // A refused start is recorded like a successful one, so two clicks leave two equal entries.
  EXPECT_EQ(programs.Started(),
            std::vector<std::string>(2, "\"" + kInterFolder + "KelLauncher.exe\""));
  EXPECT_EQ(host.MessageBoxes().size(), 1u);
  EXPECT_TRUE(host.Windows().empty());
}

TEST_F(Startup, StartedMinimizedDetectsAtTheFirstRestore) {
  BothEditionsInstalled();
  machine.startup = HostShowState::Minimized;
  Then([this] {
    EXPECT_FALSE(DetectionDone);
    // While the window is minimized not even a key has been opened: the whole detection waits for
    // the first activation.
    EXPECT_EQ(keys.hive.OpenCount(), 0);
    EXPECT_FALSE(Launcher->Visible());
    host.RestoreFromTaskbar();
  });
  Then([this] {
    EXPECT_TRUE(DetectionDone);
    EXPECT_TRUE(Launcher->Visible());
    EXPECT_TRUE(Launcher->SKInter->Visible());
  });
  EXPECT_EQ(RunDuarelle(machine), 0);
  // Without this check, a run that ended early would pass with the expectations of its later steps
  // unchecked.
  EXPECT_TRUE(steps.empty());
}

// Font data that cannot be had: the first label of the launcher's layout fails.
class NoFonts : public FontSource {
 public:
  FontBytes FontData(std::string_view, int) override {
    throw std::runtime_error("no font data on this system");
  }
};

TEST_F(Startup, FailureBeforeTheLoopIsAnApplicationError) {
  NoFonts missing;
  // A host of its own, so the box and windows counted below can come from this run alone.
  HeadlessWindowHost bare;
  Machine broken{keys.hive, files, profiles, programs, bare, missing};
  EXPECT_EQ(RunDuarelle(broken), 1);
  ASSERT_EQ(bare.MessageBoxes().size(), 1u);
  const RecordedMessageBox& box = bare.MessageBoxes().front();
  EXPECT_EQ(box.caption, "Application Error");
  EXPECT_EQ(box.icon, HostMessageIcon::Stop);
  // The failure comes before there is a window that could own the box.
  EXPECT_EQ(box.owner, nullptr);
  // The type's name is looked for within the text, because compilers spell the names of types
  // differently.
  EXPECT_NE(box.text.find("runtime_error"), std::string::npos) << box.text;
  // The thrown message has no full stop; the box adds one.
  EXPECT_NE(box.text.find("no font data on this system."), std::string::npos) << box.text;
  EXPECT_TRUE(bare.Windows().empty());
  EXPECT_FALSE(DetectionDone);
  EXPECT_EQ(Launcher, nullptr);
}

}  // namespace
