// What a screen reader sees of the program's windows: each window's accessible objects in each
// state the player meets, what their default actions do, and the changes announced.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/toolkit/access/AccessibleTree.h"
#include "ui/UiFixture.h"

namespace {

// One object as a line: role, name in quotes, then its states.
std::string Describe(const AccessibleObject& object) {
  std::string line;
  switch (object.role) {
    case AccessibleRole::Window:
      line = "window";
      break;
    case AccessibleRole::Dialog:
      line = "dialog";
      break;
    case AccessibleRole::PushButton:
      line = "button";
      break;
    case AccessibleRole::StaticText:
      line = "text";
      break;
  }
  line += " '" + object.name + "'";
  const std::pair<unsigned, const char*> states[] = {{kAccessibleFocusable, "focusable"},
                                                     {kAccessibleFocused, "focused"},
                                                     {kAccessibleInvisible, "invisible"},
                                                     {kAccessibleUnavailable, "unavailable"}};
  for (const auto& [bit, word] : states) {
    if ((object.states & bit) != 0) {
      line += std::string(" ") + word;
    }
  }
  if (!object.defaultAction.empty()) {
    line += " [" + object.defaultAction + "]";
  }
  return line;
}

std::vector<std::string> TreeOf(const TForm* form) {
  std::vector<std::string> lines;
  for (const AccessibleObject& object : MemoryMachine::WindowOf(form)->Accessible()->Objects()) {
    lines.push_back(Describe(object));
  }
  return lines;
}

// The index of the object named so in the form's tree, -1 for none.
int IndexNamed(const TForm* form, std::string_view name) {
  const AccessibleObjects objects = MemoryMachine::WindowOf(form)->Accessible()->Objects();
  for (std::size_t index = 1; index < objects.size(); ++index) {
    if (objects[index].name == name) {
      return static_cast<int>(index);
    }
  }
  return -1;
}

// The launcher's objects after the window's own line, with these lines for its choices and its
// states for every line (" unavailable" while busy, and so on).
std::vector<std::string> LauncherObjects(const std::string& window, const std::string& salir,
                                         const std::string& acerca, const std::string& latino,
                                         const std::string& inter, const std::string& banner,
                                         const std::string& count, const std::string& all = "") {
  return {window,
          "text 'Skarrow WC Launcher'" + all,
          salir,
          acerca,
          latino,
          inter,
          banner,
          "text 'A World without You limit'" + all,
          "text 'By Velkor'" + all,
          "text 'velkor@correo.example'" + all,
          count};
}

const std::vector<std::string> kAboutObjects = {
    "window 'About' focusable",
    "text 'Acerca del Programa'",
    "text 'Agradecimientos:'",
    "text 'www.pixeles-libres.example'",
    "text 'www.foro-skarrow.example'",
    "text 'Dise\xF1"
    "ado y Creado por:'",
    "text 'Velkor'",
    "text 'velkor@correo.example vk@buzon.example velkor@wc.example'",
    "text 'Caf\xE9 La Red: Centro y Norte'",
    "text '[VK] Los Velkorianos'",
    "text 'Oviamente a Kelvora por la Imagenes'",
    "button 'Salir' focusable focused [Presionar]",
};

class AccessibleWindows : public UiTest {
 protected:
  using UiTest::UiTest;
  std::vector<std::string> Tree(const TForm* form) const { return TreeOf(form); }
};

TEST_F(AccessibleWindows, TheLauncherWithBothChoices) {
  BothEditionsInstalled();
  Then([this] {
    EXPECT_EQ(Tree(Launcher),
              LauncherObjects("window 'Launcher' focusable focused",
                              "button 'Salir' focusable [Presionar]",
                              "button 'Acerca de...' focusable [Presionar]",
                              "button 'Skarrow WC Latino' focusable [Presionar]",
                              "button 'Skarrow WC Inter.' focusable [Presionar]",
                              "text 'Buscando Versiones' invisible", "text '' invisible"));
    // Tab goes to the first choice.
    host.Key(WindowOf(Launcher), HostKey::Tab);
  });
  Then([this] {
    EXPECT_EQ(Tree(Launcher)[0], "window 'Launcher' focusable");
    EXPECT_EQ(Tree(Launcher)[4], "button 'Skarrow WC Latino' focusable focused [Presionar]");
  });
  Start();
}

TEST_F(AccessibleWindows, TheLauncherWithOneEdition) {
  PutClientIni(files, kInterFolder, Edition::Internacional);
  Then([this] {
    const std::vector<std::string> tree = Tree(Launcher);
    ASSERT_EQ(tree.size(), 11u);
    EXPECT_EQ(tree[4], "button 'Skarrow WC Latino' focusable invisible [Presionar]");
    EXPECT_EQ(tree[5], "button 'Skarrow WC Inter.' focusable [Presionar]");
    // The hidden choice takes no action; the shown one does.
    EXPECT_FALSE(WindowOf(Launcher)->RequestDefaultAction(4));
  });
  Start();
  EXPECT_TRUE(programs.Started().empty());
}

TEST_F(AccessibleWindows, TheAboutWindowAndTheLauncherBehindIt) {
  BothEditionsInstalled();
  Then([this] {
    ASSERT_TRUE(WindowOf(Launcher)->RequestDefaultAction(IndexNamed(Launcher, "Acerca de...")));
  });
  Then([this] {
    ASSERT_TRUE(About->Visible());
    EXPECT_EQ(Tree(About), kAboutObjects);
    // Behind a modal window the launcher takes no input.
    EXPECT_EQ(Tree(Launcher)[2], "button 'Salir' focusable unavailable [Presionar]");
    EXPECT_FALSE(WindowOf(Launcher)->RequestDefaultAction(2));
    ASSERT_TRUE(WindowOf(About)->RequestDefaultAction(IndexNamed(About, "Salir")));
  });
  Then([this] {
    EXPECT_FALSE(About->Visible());
    EXPECT_EQ(Tree(About)[0], "window 'About' focusable invisible");
    EXPECT_EQ(Tree(Launcher)[2], "button 'Salir' focusable [Presionar]");
  });
  Start();
  EXPECT_TRUE(Launcher->Visible());
}

TEST_F(AccessibleWindows, AChoiceActionStartsItsEditionAsAClickDoes) {
  BothEditionsInstalled();
  Then([this] {
    ASSERT_TRUE(
        WindowOf(Launcher)->RequestDefaultAction(IndexNamed(Launcher, "Skarrow WC Inter.")));
  });
  Start();
  EXPECT_EQ(programs.Started(),
            std::vector<std::string>{"\"" + kInterFolder + "KelLauncher.exe\""});
}

TEST_F(AccessibleWindows, TheDrawnMessageBoxIsADialogWithItsTextAndButton) {
  host.SetNativeMessageBoxes(false);
  // No edition anywhere: detection says so in a box.
  std::vector<std::string> box;
  bool closed = false;
  host.OnIdle = [&] {
    HeadlessNativeWindow* window = host.Windows().back();
    if (box.empty() && window->Visible() && window != WindowOf(Launcher)) {
      for (const AccessibleObject& object : window->Accessible()->Objects()) {
        box.push_back(Describe(object));
      }
      closed = window->RequestDefaultAction(2);
    }
  };
  Start();
  ASSERT_EQ(box.size(), 3u);
  EXPECT_EQ(box[0], "dialog 'Duarelle' focusable");
  EXPECT_EQ(box[1].substr(0, 12), "text 'Error:");
  EXPECT_EQ(box[2], "button 'OK' focusable focused [Presionar]");
  EXPECT_TRUE(closed);
}

// Bounds are the controls' boxes on the screen, at the window's density.
class AccessibleBounds : public UiTest, public ::testing::WithParamInterface<int> {
 protected:
  AccessibleBounds() : UiTest(ScreenAtDpi(GetParam())) {}
};

TEST_P(AccessibleBounds, AreTheLayoutScaledToTheScreen) {
  BothEditionsInstalled();
  const int dpi = GetParam();
  Then([&] {
    const AccessibleObjects objects = WindowOf(Launcher)->Accessible()->Objects();
    const HostScreen screen = ScreenAtDpi(dpi);
    const AccessibleObject& window = objects[0];
    // Centred on the screen at its layout size, 435 x 299.
    EXPECT_EQ(window.width, ScaleToDpi(435, dpi));
    EXPECT_EQ(window.height, ScaleToDpi(299, dpi));
    EXPECT_EQ(window.left, (screen.width - window.width) / 2);
    EXPECT_EQ(window.top, (screen.height - window.height) / 2);
    // "Salir": a fixed box at 267, 263, 65 x 15.
    const AccessibleObject& salir = objects[2];
    EXPECT_EQ(salir.left, window.left + ScaleToDpi(267, dpi));
    EXPECT_EQ(salir.top, window.top + ScaleToDpi(263, dpi));
    EXPECT_EQ(salir.width, ScaleToDpi(267 + 65, dpi) - ScaleToDpi(267, dpi));
    EXPECT_EQ(salir.height, ScaleToDpi(263 + 15, dpi) - ScaleToDpi(263, dpi));
    // The banner: 93, 107, 252 x 62.
    const AccessibleObject& banner = objects[6];
    EXPECT_EQ(banner.left, window.left + ScaleToDpi(93, dpi));
    EXPECT_EQ(banner.top, window.top + ScaleToDpi(107, dpi));
    EXPECT_EQ(banner.width, ScaleToDpi(93 + 252, dpi) - ScaleToDpi(93, dpi));
  });
  Start();
}

INSTANTIATE_TEST_SUITE_P(Densities, AccessibleBounds, ::testing::Values(96, 144));

// Drive C: whose first folder opens only when the test lets it.
class HeldDrive : public FileSystem {
 public:
  explicit HeldDrive(FileSystem& inner) : inner_(inner) {}
  std::unique_ptr<SearchFolder> OpenFolder(SearchFolder* parent, std::string_view name,
                                           std::string_view path, bool throughLink) override {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return held_ == 0 || opened_ < held_; });
    ++opened_;
    lock.unlock();
    return inner_.OpenFolder(parent, name, path, throughLink);
  }
  std::unique_ptr<ByteStream> OpenRead(std::string_view path) override {
    return inner_.OpenRead(path);
  }
  // Holds back every folder from the `count`-th on (0: none).
  void HoldFrom(unsigned count) {
    const std::lock_guard lock(mutex_);
    held_ = count;
    changed_.notify_all();
  }

 private:
  FileSystem& inner_;
  std::mutex mutex_;
  std::condition_variable changed_;
  unsigned opened_ = 0;
  unsigned held_ = 0;
};

class AccessibleSearch : public UiTest {
 protected:
  AccessibleSearch() {
    for (int i = 0; i < 30; ++i) {
      files.AddFolder("C:\\Datos\\" + std::to_string(i) + "\\");
    }
    PutClientIni(files, kLatinoFolder, Edition::Latino);
  }
  ~AccessibleSearch() override { drive.HoldFrom(0); }

  void StartHeld() {
    app = std::make_unique<TApplication>(host, fonts);
    app->SetTitle("Duarelle");
    Launcher = app->CreateForm<TLauncher>(held);
    About = app->CreateForm<TAbout>();
    app->Run();
  }

  HeldDrive drive{files};
  FileProfileReader heldProfiles{drive};
  Machine held{hive, drive, heldProfiles, programs, host, fonts};
};

TEST_F(AccessibleSearch, WhileSearchingEverythingIsUnavailableAndChangesAreAnnounced) {
  drive.HoldFrom(10);
  std::vector<std::string> searching;
  std::vector<AccessibleEvent> whileCounting;
  bool refused = false;
  int countIndex = -1;
  host.OnTimedWait = [&] {
    HeadlessNativeWindow* window = WindowOf(Launcher);
    if (searching.empty()) {
      searching = TreeOf(Launcher);
      refused = !window->RequestDefaultAction(2);
      countIndex = static_cast<int>(searching.size()) - 1;
      window->TakeAccessibleEvents();
      return;
    }
    if (!Launcher->Progreso->Visible()) {
      return;
    }
    // The count is up: let the search go on a little, then to its end.
    const std::vector<AccessibleEvent> events = window->TakeAccessibleEvents();
    whileCounting.insert(whileCounting.end(), events.begin(), events.end());
    if (Launcher->Progreso->Caption() == SearchProgressText(10)) {
      drive.HoldFrom(20);
    } else if (Launcher->Progreso->Caption() == SearchProgressText(20)) {
      drive.HoldFrom(0);
    }
  };
  std::vector<AccessibleEvent> afterSearch;
  Then([&] { afterSearch = WindowOf(Launcher)->TakeAccessibleEvents(); });
  StartHeld();

  const std::string u = " unavailable";
  EXPECT_EQ(searching,
            LauncherObjects("window 'Launcher' focusable focused" + u,
                            "button 'Salir' focusable" + u + " [Presionar]",
                            "button 'Acerca de...' focusable" + u + " [Presionar]",
                            "button 'Skarrow WC Latino' focusable invisible" + u + " [Presionar]",
                            "button 'Skarrow WC Inter.' focusable invisible" + u + " [Presionar]",
                            "text 'Buscando Versiones'" + u, "text '' invisible" + u, u));
  EXPECT_TRUE(refused);
  // The count showed, then changed (once for each count the search reached meanwhile).
  std::vector<AccessibleEventKind> countEvents;
  for (const AccessibleEvent& event : whileCounting) {
    if (event.index == countIndex) {
      countEvents.push_back(event.kind);
    }
  }
  ASSERT_GE(countEvents.size(), 2u);
  EXPECT_EQ(countEvents[0], AccessibleEventKind::Show);
  for (std::size_t at = 1; at < countEvents.size(); ++at) {
    EXPECT_EQ(countEvents[at], AccessibleEventKind::NameChange) << at;
  }
  // At the end the banner and the count hide, the choice shows, everything is available again.
  auto has = [&](AccessibleEventKind kind, int index) {
    for (const AccessibleEvent& event : afterSearch) {
      if (event.kind == kind && event.index == index) {
        return true;
      }
    }
    return false;
  };
  EXPECT_TRUE(has(AccessibleEventKind::Hide, 6));
  EXPECT_TRUE(has(AccessibleEventKind::Hide, countIndex));
  EXPECT_TRUE(has(AccessibleEventKind::Show, 4));
  EXPECT_FALSE(has(AccessibleEventKind::Show, 5));
  EXPECT_TRUE(has(AccessibleEventKind::StateChange, 2));
  EXPECT_EQ(TreeOf(Launcher)[4], "button 'Skarrow WC Latino' focusable [Presionar]");
}

TEST_F(AccessibleWindows, TheFocusMovingIsAnnounced) {
  BothEditionsInstalled();
  std::vector<AccessibleEvent> moves;
  Then([this] {
    WindowOf(Launcher)->TakeAccessibleEvents();
    for (int step = 0; step < 4; ++step) {
      host.Key(WindowOf(Launcher), HostKey::Tab);
    }
    host.Key(WindowOf(Launcher), HostKey::Tab, kHostShift);
  });
  Then([&] {
    for (const AccessibleEvent& event : WindowOf(Launcher)->TakeAccessibleEvents()) {
      if (event.kind == AccessibleEventKind::Focus) {
        moves.push_back(event);
      }
    }
  });
  Start();
  // Choices, "Salir", "Acerca de...", and back.
  const std::vector<AccessibleEvent> expected = {{AccessibleEventKind::Focus, 4},
                                                 {AccessibleEventKind::Focus, 5},
                                                 {AccessibleEventKind::Focus, 2},
                                                 {AccessibleEventKind::Focus, 3},
                                                 {AccessibleEventKind::Focus, 2}};
  EXPECT_EQ(moves, expected);
}

}  // namespace
