#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/toolkit/ToolkitFixture.h"

namespace {

class FormLifecycle : public ToolkitTest {
 protected:
  // A main form and a second form; each counts its activations and has a clickable control.
  void SetUp() override {
    main = NewForm(435, 299);
    main->OnActivate = [this](TObject*) {
      ++mainActivations;
      mainVisibleWhenActivated = main->Visible();
    };
    opener = main->CreateControl<TImage>();
    opener->SetBounds(0, 0, 50, 50);
    about = NewForm(434, 299);
    about->OnActivate = [this](TObject*) { ++aboutActivations; };
    closer = about->CreateControl<TImage>();
    closer->SetBounds(0, 0, 50, 50);
    closer->OnClick = [this](TObject*) { about->Close(); };
  }

  void Click(TForm* form, int x, int y) {
    host.Press(form->Handle(), HostButton::Left, x, y);
    host.Release(form->Handle(), HostButton::Left, x, y);
  }

  TForm* main = nullptr;
  TForm* about = nullptr;
  TImage* opener = nullptr;
  TImage* closer = nullptr;
  int mainActivations = 0;
  int aboutActivations = 0;
  bool mainVisibleWhenActivated = false;
};

TEST_F(FormLifecycle, RunShowsTheMainFormCentredAndActivatesItBeforeTheLoop) {
  std::size_t pendingWhenActivated = 99;
  host.FocusIn(nullptr);  // an event waiting in the queue before Run
  main->OnActivate = [&](TObject*) {
    ++mainActivations;
    pendingWhenActivated = host.Pending();
    mainVisibleWhenActivated = main->Visible();
  };
  app.Run();
  EXPECT_EQ(mainActivations, 1);
  EXPECT_TRUE(mainVisibleWhenActivated);
  EXPECT_EQ(pendingWhenActivated, 1u) << "activated inside the showing, before any message";
  EXPECT_EQ(main->Left(), (1024 - 435) / 2);
  EXPECT_EQ(main->Top(), (768 - 299) / 2);
  EXPECT_TRUE(Window(main).Visible());
  EXPECT_GE(Window(main).PresentCount(), 1);
  EXPECT_TRUE(app.EventsExhausted());
  EXPECT_EQ(Window(main).Params().title, app.Title());
}

TEST_F(FormLifecycle, RegainingTheFocusFromOutsideOrFromTheTaskbarDoesNotActivateAgain) {
  main->Show();
  host.FocusIn(main->Handle());  // back from another application
  app.ProcessMessages();
  app.Minimize();
  EXPECT_TRUE(host.Minimized());
  host.RestoreFromTaskbar();
  host.FocusIn(main->Handle());
  app.ProcessMessages();
  EXPECT_EQ(mainActivations, 1);
  EXPECT_FALSE(app.Minimized());
  EXPECT_TRUE(main->Visible());
}

TEST_F(FormLifecycle, FocusComingFromAnotherFormOfTheApplicationActivates) {
  main->Show();
  about->Show();
  EXPECT_EQ(aboutActivations, 1);
  host.FocusIn(main->Handle());
  app.ProcessMessages();
  EXPECT_EQ(mainActivations, 2);
  EXPECT_EQ(app.FocusedForm(), main);
}

TEST_F(FormLifecycle, StartedMinimizedShowsAndActivatesNothingUntilTheFirstRestore) {
  app.SetStartupShowState(HostShowState::Minimized);
  bool restoredOnce = false;
  host.OnIdle = [&] {
    if (!restoredOnce) {
      restoredOnce = true;
      EXPECT_EQ(mainActivations, 0);
      EXPECT_TRUE(host.Minimized());
      EXPECT_FALSE(main->Visible());
      host.RestoreFromTaskbar();
    }
  };
  app.Run();
  EXPECT_TRUE(restoredOnce);
  EXPECT_EQ(mainActivations, 1);
  EXPECT_TRUE(mainVisibleWhenActivated);
  EXPECT_EQ(main->Left(), (1024 - 435) / 2);
}

// The same on every host: a form shown while the application is minimized comes on screen at
// the restore, whoever minimized and restored it; one hidden meanwhile stays hidden.
TEST_F(FormLifecycle, FormsShownWhileMinimizedWaitForTheRestore) {
  struct Way {
    const char* what;
    bool byTaskbar;
  };
  for (const Way way : {Way{"by the program", false}, Way{"from the taskbar", true}}) {
    SCOPED_TRACE(way.what);
    main->Show();
    if (way.byTaskbar) {
      host.MinimizeFromTaskbar();
      app.ProcessMessages();
    } else {
      app.Minimize();
    }
    ASSERT_TRUE(app.Minimized());
    TForm* other = NewForm(100, 100);
    about->Show();
    other->Show();
    other->Hide();
    EXPECT_TRUE(about->Visible());
    EXPECT_FALSE(Window(about).Visible()) << "not on screen while minimized";
    if (way.byTaskbar) {
      host.RestoreFromTaskbar();
      app.ProcessMessages();
    } else {
      app.Restore();
    }
    EXPECT_FALSE(app.Minimized());
    EXPECT_TRUE(Window(about).Visible());
    EXPECT_FALSE(Window(other).Visible());
    about->Hide();
  }
}

TEST_F(FormLifecycle, StartedMaximizedFillsTheScreen) {
  app.SetStartupShowState(HostShowState::Maximized);
  app.Run();
  EXPECT_EQ(main->WindowState(), wsMaximized);
  EXPECT_EQ(main->Left(), 0);
  EXPECT_EQ(Window(main).ClientWidth(), 1024);
  EXPECT_EQ(Window(main).ClientHeight(), 768);
}

TEST_F(FormLifecycle, ModalShowingDisablesTheOwnerAndGivesTheFocusBackSilently) {
  TModalResult result = mrOk;
  bool mainEnabledDuringModal = true;
  bool mainInputDuringModal = true;
  int mainPressesDuringModal = 0;
  opener->OnClick = [&](TObject*) {
    result = about->ShowModal();
    EXPECT_FALSE(about->Visible()) << "hidden again before ShowModal returns";
  };
  opener->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) {
    if (about->Visible()) {
      ++mainPressesDuringModal;
    }
  };
  about->OnActivate = [&](TObject*) {
    ++aboutActivations;
    mainEnabledDuringModal = main->Enabled();
    mainInputDuringModal = Window(main).InputEnabled();
  };
  main->Show();
  Click(main, 10, 10);
  host.OnIdle = [&] {
    // The modal loop is waiting: a click on the owner is dropped, then the form is closed.
    if (about->Visible()) {
      EXPECT_EQ(host.Focused(), &Window(about));
      Click(main, 10, 10);
      Click(about, 10, 10);
      host.OnIdle = nullptr;
    }
  };
  app.Run();
  EXPECT_EQ(result, mrCancel);
  EXPECT_EQ(aboutActivations, 1);
  EXPECT_FALSE(mainEnabledDuringModal);
  EXPECT_FALSE(mainInputDuringModal);
  EXPECT_EQ(mainPressesDuringModal, 0);
  EXPECT_TRUE(main->Enabled());
  EXPECT_TRUE(Window(main).InputEnabled());
  EXPECT_EQ(mainActivations, 1) << "the owner gets the focus back without an activation";
  EXPECT_EQ(app.FocusedForm(), main);
  EXPECT_EQ(host.Focused(), &Window(main));
  EXPECT_FALSE(Window(about).Visible());
}

TEST_F(FormLifecycle, AModalFormIsCentredOnceAndThenStaysWhereItWasLeft) {
  opener->OnClick = [&](TObject*) { about->ShowModal(); };
  main->Show();
  Click(main, 10, 10);
  int showings = 0;
  host.OnIdle = [&] {
    if (!about->Visible()) {
      return;
    }
    ++showings;
    if (showings == 1) {
      EXPECT_EQ(about->Left(), (1024 - 434) / 2);
      Window(about).SetBounds(5, 6, 434, 299);  // the user dragged it
      Click(about, 10, 10);
      Click(main, 10, 10);
    } else {
      EXPECT_EQ(about->Left(), 5);
      EXPECT_EQ(about->Top(), 6);
      Click(about, 10, 10);
    }
  };
  app.Run();
  EXPECT_EQ(showings, 2);
}

TEST_F(FormLifecycle, ClosingTheMainFormPostsQuitAndLetsTheHandlerFinish) {
  bool handlerFinished = false;
  bool visibleAfterClose = false;
  opener->OnClick = [&](TObject*) {
    main->Close();
    visibleAfterClose = main->Visible();
    handlerFinished = true;
  };
  main->Show();
  Click(main, 10, 10);
  app.Run();
  EXPECT_TRUE(handlerFinished);
  EXPECT_TRUE(visibleAfterClose);
  EXPECT_TRUE(app.Terminated());
  EXPECT_FALSE(app.EventsExhausted());
}

TEST_F(FormLifecycle, InputWaitingBehindAQuitRequestIsNotActedOn) {
  int clicks = 0;
  opener->OnClick = [&](TObject*) {
    ++clicks;
    main->Close();
  };
  main->Show();
  // The user clicked twice before the program took the first click.
  Click(main, 10, 10);
  Click(main, 10, 10);
  app.Run();
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(app.Terminated());
}

TEST_F(FormLifecycle, ASystemCloseRequestEndsTheLoopButNotForADisabledWindow) {
  main->Show();
  main->SetEnabled(false);
  host.CloseRequest(main->Handle());
  app.ProcessMessages();
  EXPECT_FALSE(app.Terminated());
  main->SetEnabled(true);
  host.CloseRequest(main->Handle());
  app.Run();
  EXPECT_TRUE(app.Terminated());
}

TEST_F(FormLifecycle, ASecondFormClosedOutsideAModalShowingIsOnlyHidden) {
  main->Show();
  about->Show();
  host.CloseRequest(about->Handle());
  app.ProcessMessages();
  EXPECT_FALSE(about->Visible());
  EXPECT_FALSE(app.Terminated());
}

TEST_F(FormLifecycle, AModalLoopWithNothingMoreToComeEndsInsteadOfWaiting) {
  main->Show();
  EXPECT_EQ(about->ShowModal(), mrNone);
  EXPECT_TRUE(app.EventsExhausted());
  EXPECT_FALSE(about->Visible());
  EXPECT_TRUE(main->Enabled());
}

TEST_F(FormLifecycle, ShowingAVisibleFormModallyIsRefused) {
  main->Show();
  about->Show();
  EXPECT_THROW(about->ShowModal(), Exception);
  EXPECT_TRUE(main->Enabled());
}

TEST_F(FormLifecycle, DrawingWaitsUntilTheActivationHandlerHasReturned) {
  int presentsDuringActivation = -1;
  main->OnActivate = [&](TObject*) { presentsDuringActivation = Window(main).PresentCount(); };
  app.Run();
  EXPECT_EQ(presentsDuringActivation, 0);
  EXPECT_GE(Window(main).PresentCount(), 1);
}

}  // namespace
