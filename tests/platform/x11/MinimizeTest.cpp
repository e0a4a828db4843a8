#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/x11/X11Minimize.h"

namespace {

// A window that writes down what minimizing asked of it.
class Recorder : public X11Minimizable {
 public:
  Recorder(std::string name, bool shown, std::string& log)
      : name_(std::move(name)), shown_(shown), log_(log) {}
  bool Shown() const override { return shown_; }
  void Iconify() override { log_ += name_ + ".iconify "; }
  void MapIconic() override { log_ += name_ + ".iconic "; }
  void MapAgain() override { log_ += name_ + ".again "; }
  void SetShown(bool shown) { shown_ = shown; }

 private:
  std::string name_;
  bool shown_;
  std::string& log_;
};

TEST(X11Minimizer, IconifiesWhatIsShownAndBringsBackWhatIsStillShown) {
  struct Case {
    const char* what;
    bool mainShown;
    bool aboutShown;
    bool wmRunning;
    bool aboutHiddenMeanwhile;  // the toolkit hid About while the application was minimized
    const char* minimized;      // what minimizing asked of the windows
    const char* restored;       // what the restore asked
  } const cases[] = {
      {"both shown", true, true, true, false, "main.iconify about.iconify ",
       "main.again about.again "},
      {"only the main form shown", true, false, true, false, "main.iconify ", "main.again "},
      {"a window hidden while minimized stays hidden", true, true, false, true,
       "main.iconify about.iconify ", "main.again "},
      {"nothing shown yet: the main window onto its taskbar button", false, false, true, false,
       "main.iconic ", "main.again "},
      {"nothing shown and no window manager to keep a taskbar button", false, false, false, false,
       "", ""},
  };
  for (const Case& c : cases) {
    std::string log;
    Recorder main("main", c.mainShown, log);
    Recorder about("about", c.aboutShown, log);
    X11Minimizer minimizer;
    bool asked = false;
    minimizer.Minimize({&main, &about}, &main, [&] {
      asked = true;
      return c.wmRunning;
    });
    EXPECT_TRUE(minimizer.Minimized()) << c.what;
    EXPECT_EQ(log, c.minimized) << c.what;
    EXPECT_EQ(asked, !c.mainShown && !c.aboutShown)
        << c.what << ": the window manager is asked about only where nothing is shown";
    if (c.aboutHiddenMeanwhile) {
      about.SetShown(false);
    }
    if (!c.mainShown && !c.aboutShown) {
      main.SetShown(true);  // mapped iconic, it counts as shown
    }
    log.clear();
    minimizer.Restore();
    EXPECT_FALSE(minimizer.Minimized()) << c.what;
    EXPECT_EQ(log, c.restored) << c.what;
  }
}

TEST(X11Minimizer, MinimizeAndRestoreAreEachDoneOnce) {
  std::string log;
  Recorder main("main", true, log);
  X11Minimizer minimizer;
  minimizer.Restore();
  EXPECT_EQ(log, "") << "not minimized: nothing to restore";
  minimizer.Minimize({&main}, &main, [] { return true; });
  minimizer.Minimize({&main}, &main, [] { return true; });
  EXPECT_EQ(log, "main.iconify ");
  minimizer.Restore();
  minimizer.Restore();
  EXPECT_EQ(log, "main.iconify main.again ");
}

TEST(X11Minimizer, AWindowThatIsGoneIsNotRestored) {
  std::string log;
  Recorder main("main", true, log);
  Recorder about("about", true, log);
  X11Minimizer minimizer;
  minimizer.Minimize({&main, &about}, &main, [] { return true; });
  minimizer.Forget(&about);
  log.clear();
  minimizer.Restore();
  EXPECT_EQ(log, "main.again ");
}

}  // namespace
