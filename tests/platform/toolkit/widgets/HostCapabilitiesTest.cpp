// What the toolkit does on a host that lacks one of the capabilities.
#include <gtest/gtest.h>

#include "platform/toolkit/ToolkitFixture.h"

namespace {

constexpr unsigned kAll = kHostPlacesWindows | kHostReportsRestore | kHostNativeMessageBoxes;

class HostCapabilities : public ToolkitTest {};

TEST_F(HostCapabilities, WithoutPlacingItsWindowsTheFormsKeepThePositionsTheySet) {
  host.SetCapabilities(kAll & ~unsigned{kHostPlacesWindows});
  TForm* main = NewForm(400, 300);
  main->Show();
  EXPECT_EQ(Window(main).Position().x, 0) << "the host tells nothing";
  EXPECT_EQ(main->Left(), (1024 - 400) / 2);
  EXPECT_EQ(main->Top(), (768 - 300) / 2);
  main->SetBounds(10, 20);
  EXPECT_EQ(main->Left(), 10);
  EXPECT_EQ(main->Top(), 20);
}

TEST_F(HostCapabilities, WithoutRestoreReportsNothingWaitsForARestore) {
  host.SetCapabilities(kAll & ~unsigned{kHostReportsRestore});
  TForm* main = NewForm();
  TForm* about = NewForm();
  main->Show();
  app.Minimize();
  EXPECT_TRUE(host.Minimized()) << "the host is still asked";
  EXPECT_FALSE(app.Minimized());
  about->Show();
  EXPECT_TRUE(Window(about).Visible());
}

TEST_F(HostCapabilities, WithoutRestoreReportsAMinimizedStartShowsTheMainFormFirst) {
  host.SetCapabilities(kAll & ~unsigned{kHostReportsRestore});
  TForm* main = NewForm();
  app.SetStartupShowState(HostShowState::Minimized);
  app.Run();
  EXPECT_TRUE(Window(main).Visible());
  EXPECT_TRUE(host.Minimized());
}

TEST_F(HostCapabilities, WithoutNativeMessageBoxesTheToolkitDrawsItsOwn) {
  host.SetCapabilities(kAll & ~unsigned{kHostNativeMessageBoxes});
  NewForm()->Show();
  bool drawn = false;
  // The run ends as the queue runs dry, with the box still up.
  host.OnIdle = [&] { drawn = host.Windows().size() == 2 && host.Windows().back()->Visible(); };
  app.ShowMessage("Hola");
  EXPECT_TRUE(host.MessageBoxes().empty());
  EXPECT_TRUE(drawn);
}

}  // namespace
