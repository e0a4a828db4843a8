// The launcher and About windows driven by the keyboard alone, once both choices are shown.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "ui/UiFixture.h"

namespace {

struct Stroke {
  HostEventKind kind;
  HostKey key;
  unsigned modifiers;
};

// A press and its release.
std::vector<Stroke> K(HostKey key, unsigned modifiers = 0) {
  return {{HostEventKind::KeyPress, key, modifiers}, {HostEventKind::KeyRelease, key, modifiers}};
}
std::vector<Stroke> Keys(std::initializer_list<std::vector<Stroke>> groups) {
  std::vector<Stroke> all;
  for (const auto& group : groups) {
    all.insert(all.end(), group.begin(), group.end());
  }
  return all;
}

void Send(HeadlessWindowHost& host, const TForm* form, const std::vector<Stroke>& strokes) {
  for (const Stroke& stroke : strokes) {
    HostEvent event{stroke.kind, form->Handle()};
    event.key = stroke.key;
    event.modifiers = stroke.modifiers;
    host.Queue(event);
  }
}

struct LauncherKeyCase {
  const char* name;
  std::vector<Stroke> keys;
  std::string started;  // the program started, "" for none
  bool ended;           // the launcher closed
};

void PrintTo(const LauncherKeyCase& c, std::ostream* out) {
  *out << c.name;
}

class LauncherKeys : public UiTest, public ::testing::WithParamInterface<LauncherKeyCase> {
 protected:
  void SetUp() override { BothEditionsInstalled(); }
};

// The order is Latino, Internacional, "Salir", "Acerca de...", round at both ends; nothing has
// the focus before the first Tab or arrow.
TEST_P(LauncherKeys, ChooseAsAClickDoes) {
  Then([this] { Send(host, Launcher, GetParam().keys); });
  Start();
  const std::vector<std::string> started = programs.Programs();
  if (GetParam().started.empty()) {
    EXPECT_TRUE(started.empty());
  } else {
    EXPECT_EQ(started, std::vector<std::string>{GetParam().started});
  }
  EXPECT_EQ(app->Terminated(), GetParam().ended);
  EXPECT_FALSE(About->Visible());
}

const LauncherKeyCase kLauncherKeyCases[] = {
    {"TabEnterStartsLatino", Keys({K(HostKey::Tab), K(HostKey::Enter)}),
     kLatinoFolder + "KelLauncher.exe", true},
    {"TabTabSpaceStartsInternacional", Keys({K(HostKey::Tab), K(HostKey::Tab), K(HostKey::Space)}),
     kInterFolder + "KelLauncher.exe", true},
    {"DownRightUpEnterStartsLatino",
     Keys({K(HostKey::Down), K(HostKey::Right), K(HostKey::Up), K(HostKey::Enter)}),
     kLatinoFolder + "KelLauncher.exe", true},
    {"ShiftTabTwiceIsSalir",
     Keys({K(HostKey::Tab, kHostShift), K(HostKey::Tab, kHostShift), K(HostKey::Enter)}), "", true},
    {"LeftFromTheFirstIsAcercaAndRoundToLatino",
     Keys({K(HostKey::Tab), K(HostKey::Left), K(HostKey::Tab), K(HostKey::Space)}),
     kLatinoFolder + "KelLauncher.exe", true},
    {"EnterSpaceAndEscapeWithoutFocusDoNothing",
     Keys({K(HostKey::Enter), K(HostKey::Space), K(HostKey::Escape), K(HostKey::Other)}), "",
     false},
    {"AltF4Closes", Keys({K(HostKey::F4, kHostAlt)}), "", true},
};

INSTANTIATE_TEST_SUITE_P(Ui, LauncherKeys, ::testing::ValuesIn(kLauncherKeyCases),
                         [](const ::testing::TestParamInfo<LauncherKeyCase>& param) {
                           return std::string(param.param.name);
                         });

class KeyboardWindows : public UiTest {
 protected:
  void SetUp() override { BothEditionsInstalled(); }
};

// The focused control takes the look the pointer gives it; the one left takes its rest look.
TEST_F(KeyboardWindows, TheFocusedControlShowsItsHoverLook) {
  Then([this] {
    EXPECT_FALSE(Launcher->FocusShown());
    Send(host, Launcher, K(HostKey::Tab));
  });
  Then([this] {
    EXPECT_TRUE(Launcher->FocusShown());
    EXPECT_EQ(Launcher->FocusedControl(), Launcher->SKLatino);
    EXPECT_EQ(Launcher->SKLatino->Font().Size(), 16);
    Send(host, Launcher, Keys({K(HostKey::Tab), K(HostKey::Tab)}));
  });
  Then([this] {
    EXPECT_EQ(Launcher->FocusedControl(), Launcher->Config1);
    EXPECT_EQ(Launcher->SKLatino->Font().Size(), 14);
    EXPECT_EQ(Launcher->SKInter->Font().Size(), 14);
    EXPECT_EQ(Launcher->Config1->Font().Size(), 10);
    Send(host, Launcher, K(HostKey::Tab));
  });
  Then([this] {
    EXPECT_EQ(Launcher->FocusedControl(), Launcher->Acerca);
    EXPECT_EQ(Launcher->Config1->Font().Size(), 9);
    EXPECT_EQ(Launcher->Acerca->Font().Size(), 10);
  });
  Start();
}

// The rectangle is drawn on the focused label's box, in the pixels the launcher presents.
TEST_F(KeyboardWindows, TheFocusRectangleMarksTheFocusedChoice) {
  std::vector<std::uint32_t> atRest;
  Then([this, &atRest] {
    atRest = WindowOf(Launcher)->Presented();
    Send(host, Launcher, K(HostKey::Tab));
  });
  Then([this, &atRest] {
    const HeadlessNativeWindow* window = WindowOf(Launcher);
    const TControl* label = Launcher->SKLatino;
    const int width = window->PresentedWidth();
    const auto before = [&](int x, int y) { return atRest[y * width + x] & 0xFFFFFF; };
    const auto now = [&](int x, int y) { return window->PresentedPixel(x, y) & 0xFFFFFF; };
    const int left = label->Left();
    const int top = label->Top();
    const int right = left + label->Width() - 1;
    const int bottom = top + label->Height() - 1;
    // Every other pixel of the top and bottom edges, counted from the window's corner, is
    // inverted; the ones between are as they were.
    for (const int y : {top, bottom}) {
      const int x = (left + y) % 2 == 0 ? left : left + 1;
      EXPECT_EQ(now(x, y), ~before(x, y) & 0xFFFFFFu) << x << "," << y;
      EXPECT_EQ(now(x + 1, y), before(x + 1, y)) << x + 1 << "," << y;
    }
    // Outside the box nothing changed.
    EXPECT_EQ(now(left - 1, top - 1), before(left - 1, top - 1));
    EXPECT_EQ(now(right + 1, bottom + 1), before(right + 1, bottom + 1));
  });
  Start();
}

struct AboutKeyCase {
  const char* name;
  std::vector<Stroke> keys;  // sent to the About window once it is up
  bool closes;
};

void PrintTo(const AboutKeyCase& c, std::ostream* out) {
  *out << c.name;
}

class AboutKeys : public UiTest, public ::testing::WithParamInterface<AboutKeyCase> {
 protected:
  void SetUp() override { BothEditionsInstalled(); }
};

// "Acerca de..." opened by Enter shows its focus at once, on "Salir"; Enter, Space and Escape
// close it and the launcher runs on.
TEST_P(AboutKeys, EnterSpaceAndEscapeCloseIt) {
  bool upWhenSent = false;
  Then([this] { Send(host, Launcher, Keys({K(HostKey::Tab, kHostShift), K(HostKey::Enter)})); });
  Then([this, &upWhenSent] {
    upWhenSent = About->Visible();
    EXPECT_TRUE(About->FocusShown());
    EXPECT_EQ(About->FocusedControl(), About->Label12);
    EXPECT_EQ(About->Label12->Font().Size(), 10);
    Send(host, About, GetParam().keys);
  });
  Then([this] {
    EXPECT_EQ(!About->Visible(), GetParam().closes);
    if (About->Visible()) {
      Send(host, About, K(HostKey::Escape));
    }
  });
  Then([this] {
    EXPECT_FALSE(About->Visible());
    EXPECT_TRUE(Launcher->Enabled());
    EXPECT_EQ(Launcher->FocusedControl(), Launcher->Acerca);
  });
  Start();
  EXPECT_TRUE(upWhenSent);
  EXPECT_FALSE(app->Terminated()) << "closing About never ends the program";
  EXPECT_TRUE(programs.Programs().empty());
}

const AboutKeyCase kAboutKeyCases[] = {
    {"Enter", K(HostKey::Enter), true},
    {"Space", K(HostKey::Space), true},
    {"Escape", K(HostKey::Escape), true},
    {"AltF4", K(HostKey::F4, kHostAlt), true},
    {"TabStaysOnSalir", Keys({K(HostKey::Tab), K(HostKey::Down)}), false},
    {"SpaceHeld", {{HostEventKind::KeyPress, HostKey::Space, 0}}, false},
};

INSTANTIATE_TEST_SUITE_P(Ui, AboutKeys, ::testing::ValuesIn(kAboutKeyCases),
                         [](const ::testing::TestParamInfo<AboutKeyCase>& param) {
                           return std::string(param.param.name);
                         });

// Detection holds the keys for its whole span, its message box too; after it, also after a failed
// one, the window answers keys again.
class NothingInstalled : public UiTest {};

TEST_F(NothingInstalled, DetectionHoldsTheKeysUntilItEnds) {
  bool detectingDuringBox = false;
  host.OnMessageBox = [&](const RecordedMessageBox&) {
    detectingDuringBox = Launcher != nullptr && Launcher->Detecting;
  };
  Then([this] {
    EXPECT_FALSE(Launcher->Detecting);
    // Tab shows the focus on "Salir", the first control shown; Enter closes.
    Send(host, Launcher, Keys({K(HostKey::Tab), K(HostKey::Enter)}));
  });
  Start();
  EXPECT_TRUE(detectingDuringBox);
  EXPECT_EQ(Boxes().size(), 1u);
  EXPECT_TRUE(app->Terminated());
}

// A failed detection gives the keys back too (whichever choices it left shown).
TEST_F(NothingInstalled, AFailedDetectionGivesTheKeysBack) {
  keys.PutEditionKey(Edition::Latino, kLatinoFolder, 427);
  keys.PutEditionKey(Edition::Internacional, kInterFolder, 400);
  keys.PutActiveKey(ProfileOf(Edition::Latino).buddyHost, 500);
  hive.RefuseWrites(EditionKeys::KeyOf(Edition::Latino));
  Then([this] {
    ASSERT_EQ(Boxes().size(), 1u) << "the failure was shown";
    EXPECT_FALSE(Launcher->Detecting);
    Send(host, Launcher,
         Keys({K(HostKey::Tab, kHostShift), K(HostKey::Tab, kHostShift), K(HostKey::Enter)}));
  });
  Start();
  EXPECT_TRUE(app->Terminated()) << "\"Salir\" by the keyboard";
}

// While detecting, no key is acted on, not even to show the focus; Alt+F4 still closes.
TEST_F(KeyboardWindows, KeysAreNotActedOnWhileDetecting) {
  Then([this] {
    Launcher->Detecting = true;
    Send(host, Launcher, Keys({K(HostKey::Tab), K(HostKey::Enter), K(HostKey::Space)}));
  });
  Then([this] {
    EXPECT_FALSE(Launcher->FocusShown());
    EXPECT_EQ(Launcher->FocusedControl(), nullptr);
    EXPECT_FALSE(app->Terminated());
    Send(host, Launcher, K(HostKey::F4, kHostAlt));
  });
  Start();
  EXPECT_TRUE(app->Terminated());
  EXPECT_TRUE(programs.Programs().empty());
}

}  // namespace
