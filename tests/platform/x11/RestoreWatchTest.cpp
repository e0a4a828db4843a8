/*
 * Feeds X11RestoreWatch made-up sequences of window news and checks, after each item, whether it
 * is taken for the user's restore. The watch must first be told that the program iconified the
 * window, and it remembers earlier news, so order decides the answer. No X server takes part.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/x11/X11RestoreWatch.h"

namespace {

using News = X11WindowNews;

// The two lists run in parallel, one answer for each piece of news.
struct WatchCase {
  const char* what;
  bool onScreen;              // mapped when the program iconified it
  std::vector<News> news;     // what the server said, in order
  std::vector<bool> restore;  // after each: was it the user's restore?
};

TEST(X11RestoreWatch, TellsTheUsersRestoreFromWhatEachWindowManagerSays) {
  const WatchCase cases[] = {
      {"no window manager: our unmap, then someone maps it",
       true,
       {News::Unmapped, News::Mapped},
       {false, true}},
      {"a map before our unmap has come is not a restore",
       true,
       {News::Mapped, News::Unmapped},
       {false, false}},
      {"never on screen: any map is the restore", false, {News::Mapped}, {true}},
      {"WM_STATE iconic, then normal",
       true,
       {News::Unmapped, News::WmStateIconic, News::WmStateNormal},
       {false, false, true}},
      {"WM_STATE normal before it was ever iconic",
       false,
       {News::WmStateNormal, News::WmStateIconic, News::WmStateNormal},
       {false, false, true}},
      {"_NET_WM_STATE hidden, then shown",
       false,
       {News::NetShown, News::NetHidden, News::NetShown},
       {false, false, true}},
      {"withdrawn or empty states say nothing",
       false,
       {News::WmStateIconic, News::Other},
       {false, false}},
  };
  for (const WatchCase& c : cases) {
    // A new watch for each case, since what it has seen carries over between calls.
    X11RestoreWatch watch;
    watch.Iconified(c.onScreen);
    ASSERT_EQ(c.news.size(), c.restore.size()) << c.what;
    for (std::size_t i = 0; i < c.news.size(); ++i) {
      EXPECT_EQ(watch.Notice(c.news[i]), c.restore[i]) << c.what << ", news " << i;
    }
  }
}

TEST(X11RestoreWatch, AWindowNotIconifiedByTheProgramIsNotWatched) {
  X11RestoreWatch watch;
  EXPECT_FALSE(watch.Watching());
  EXPECT_FALSE(watch.Notice(News::Mapped));
  // With false, a map would count as a restore at once, so the last check shows that Stop ended
  // the watch.
  watch.Iconified(false);
  watch.Stop();
  EXPECT_FALSE(watch.Notice(News::Mapped));
}

}  // namespace
