// Edition detection as the launcher window runs it at its first activation.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "ui/UiFixture.h"

namespace {

// Runs edition detection against a registry and a drive set up by the test, then checks which
// controls are left visible, which message box came up and what was really painted. Detection
// happens inside Start, at the launcher's first activation, so files, keys and refusals have to be
// in place before that call. What holds only while a box is up or the loop is running is caught
// from a hook or a Then step, since it is gone when Start returns.
class DetectionWindow : public UiTest {
 protected:
  // What the launcher shows of the banner and the choices.
  std::string Shown() const {
    // Names come in the order of the list below, whatever was found first, and a control that
    // should be hidden spoils the match just as a missing one does.
    std::string shown;
    for (const TControl* control :
         {static_cast<TControl*>(Launcher->Versiones), static_cast<TControl*>(Launcher->BSKLatino),
          static_cast<TControl*>(Launcher->BSKInter), static_cast<TControl*>(Launcher->SKLatino),
          static_cast<TControl*>(Launcher->SKInter)}) {
      if (control->Visible()) {
        shown += (shown.empty() ? "" : " ") + control->Name;
      }
    }
    return shown;
  }

  // The banner's own middle pixel, and what the window last presented there.
  TColor BannerPixel() const { return Launcher->Versiones->Picture().Pixels()->Color(126, 31); }
  // The banner stands at 93, 107 in the window, so its pixel 126, 31 is the window's 219, 138.
  TColor PresentedAtBanner() const {
    return WindowOf(Launcher)->PresentedPixel(93 + 126, 107 + 31);
  }
};

TEST_F(DetectionWindow, NothingFoundIsSaidOverTheBannerBeforeTheLoop) {
  // Waiting before the program starts: still waiting while the box is up means the message
  // loop has not begun.
  host.Queue({HostEventKind::Expose, nullptr});
  std::size_t waiting = 0;
  bool bannerPresented = false;
  // Both values have to be taken while the box is up: afterwards the loop handles the waiting
  // event and the banner is taken down.
  host.OnMessageBox = [&](const RecordedMessageBox&) {
    waiting = host.Pending();
    bannerPresented = PresentedAtBanner() == BannerPixel();
  };
  Start();
  EXPECT_EQ(Boxes(),
            std::vector<std::string>{"Duarelle|none|Error: No se Encontro ninguna version de "
                                     "Skarrow WC"});
  EXPECT_EQ(waiting, 1u);
  EXPECT_TRUE(bannerPresented);
  EXPECT_EQ(Shown(), "");
  // Hiding the banner is not enough; the window must also have been painted again without it.
  EXPECT_NE(PresentedAtBanner(), BannerPixel());
  EXPECT_FALSE(keys.hive.KeyExists(EditionKeys::KeyOf(Edition::Latino)));
  EXPECT_FALSE(keys.hive.KeyExists(EditionKeys::KeyOf(Edition::Internacional)));
}

struct FoundCase {
  const char* name;
  std::vector<Edition> installed;
  std::string shown;
};

void PrintTo(const FoundCase& c, std::ostream* out) {
  *out << c.name;
}

class DetectionFinds : public DetectionWindow, public ::testing::WithParamInterface<FoundCase> {};

TEST_P(DetectionFinds, ShowsTheChoicesOfWhatWasFound) {
  // The files alone make an edition known here: no registry key is put in place first.
  for (const Edition edition : GetParam().installed) {
    PutClientIni(files, edition == Edition::Latino ? kLatinoFolder : kInterFolder, edition);
  }
  Start();
  EXPECT_EQ(Shown(), GetParam().shown);
  EXPECT_TRUE(host.MessageBoxes().empty());
}

// "Both" installs Internacional first and still expects Latino first, as the order is that of
// Shown.
INSTANTIATE_TEST_SUITE_P(
    Drive, DetectionFinds,
    ::testing::Values(FoundCase{"Latino", {Edition::Latino}, "BSKLatino SKLatino"},
                      FoundCase{"Internacional", {Edition::Internacional}, "BSKInter SKInter"},
                      FoundCase{"Both",
                                {Edition::Internacional, Edition::Latino},
                                "BSKLatino BSKInter SKLatino SKInter"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(DetectionWindow, LaterActivationsDoNothing) {
  BothEditionsInstalled();
  Start();
  ASSERT_EQ(Shown(), "BSKLatino BSKInter SKLatino SKInter");
  // Taken after Start, so the opens of the first detection are already in it and one more would
  // show.
  const int opens = keys.hive.OpenCount();
  keys.hive.RemoveKey(EditionKeys::KeyOf(Edition::Latino));
  // Calls the handler directly, as a second activation would. With the Latino key gone, the
  // choices can only stay the same if nothing is looked up again.
  Launcher->FormActivate(Launcher);
  EXPECT_EQ(keys.hive.OpenCount(), opens);
  EXPECT_EQ(Shown(), "BSKLatino BSKInter SKLatino SKInter");
  EXPECT_TRUE(host.MessageBoxes().empty());
}

struct FailureCase {
  const char* name;
  // A plain function pointer, so the lambdas capture nothing and are handed the fixture's keys and
  // files.
  void (*setup)(EditionKeys& keys, MemoryFileSystem& files);
  std::string box;
};

void PrintTo(const FailureCase& c, std::ostream* out) {
  *out << c.name;
}

class DetectionFailure : public DetectionWindow,
                         public ::testing::WithParamInterface<FailureCase> {};

TEST_P(DetectionFailure, ShowsTheErrorAndTakesTheBannerDown) {
  GetParam().setup(keys, files);
  // Tells a step that never ran from one that ran and found nothing visible, which gives an empty
  // string.
  std::string shownDuringTheRun = "(not run)";
  Then([&] { shownDuringTheRun = Shown(); });
  Start();
  EXPECT_EQ(Boxes(), std::vector<std::string>{GetParam().box});
  // Nothing searches any more: the banner does not say otherwise.
  EXPECT_EQ(shownDuringTheRun, "");
  // A failed detection still counts as done, and the error does not end the program.
  EXPECT_TRUE(DetectionDone);
  EXPECT_FALSE(app->Terminated());
}

INSTANTIATE_TEST_SUITE_P(
    Registry, DetectionFailure,
    ::testing::Values(FailureCase{"VersionCannotBeRaised",
                                  [](EditionKeys& keys, MemoryFileSystem&) {
                                    // The active key carries Latino's host and a higher version,
                                    // 500 against 427, so detection tries to raise Latino's number
                                    // and the write is refused.
                                    keys.PutEditionKey(Edition::Latino, kLatinoFolder, 427);
                                    keys.PutEditionKey(Edition::Internacional, kInterFolder, 400);
                                    keys.PutActiveKey(ProfileOf(Edition::Latino).buddyHost, 500);
                                    keys.hive.RefuseWrites(EditionKeys::KeyOf(Edition::Latino));
                                  },
                                  "Duarelle|stop|Failed to set data for 'Version'"},
                      FailureCase{"EditionKeyCannotBeCreated",
                                  [](EditionKeys& keys, MemoryFileSystem& files) {
                                    // The client is on the drive but has no key yet. The refused
                                    // creation surfaces as a failure to set 'Location'.
                                    PutClientIni(files, kLatinoFolder, Edition::Latino);
                                    keys.hive.RefuseCreate(EditionKeys::KeyOf(Edition::Latino));
                                  },
                                  "Duarelle|stop|Failed to set data for 'Location'"}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
