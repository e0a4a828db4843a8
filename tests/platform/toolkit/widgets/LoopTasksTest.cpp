// The message loop's own work beside the host's events: posted tasks, idle tasks and timers.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/toolkit/ToolkitFixture.h"

namespace {

class LoopTasks : public ToolkitTest {
 protected:
  void SetUp() override {
    main = NewForm();
    main->OnKeyDown = [this](TObject*, unsigned short&, TShiftState) { order.push_back("key"); };
  }
  TForm* main = nullptr;
  std::vector<std::string> order;
};

TEST_F(LoopTasks, APostedTaskGoesBeforeTheEventsWaitingAndAnIdleOneAfterThem) {
  main->OnActivate = [this](TObject*) {
    host.KeyPress(main->Handle(), HostKey::Tab);
    app.PostIdle([this] { order.push_back("idle"); });
    app.Post([this] { order.push_back("posted"); });
    app.Post([this] { order.push_back("posted second"); });
  };
  app.Run();
  EXPECT_EQ(order, (std::vector<std::string>{"posted", "posted second", "key", "idle"}));
}

TEST_F(LoopTasks, ATaskPostedFromAnotherThreadWakesTheLoopAndTimersTickUntilKilled) {
  std::thread worker;
  unsigned timer = 0;
  int ticks = 0;
  int ticksWhenKilled = -1;
  main->OnActivate = [&](TObject*) {
    timer = app.SetTimer(1, [&] {
      if (++ticks != 3) {
        return;
      }
      worker = std::thread([&] {
        app.Post([&] {
          order.push_back("from the worker");
          app.KillTimer(timer);
          ticksWhenKilled = ticks;
          // Only the timer kept the loop waiting; the idle task still runs before it ends.
          app.PostIdle([&] { order.push_back("idle"); });
        });
      });
    });
  };
  app.Run();
  worker.join();
  EXPECT_EQ(order, (std::vector<std::string>{"from the worker", "idle"}));
  EXPECT_EQ(ticks, ticksWhenKilled);
  EXPECT_TRUE(app.EventsExhausted());
}

TEST_F(LoopTasks, TheBusyPumpLeavesTasksForTheLoop) {
  main->Show();
  app.Post([this] { order.push_back("posted"); });
  app.PostIdle([this] { order.push_back("idle"); });
  host.KeyPress(main->Handle(), HostKey::Tab);
  EXPECT_TRUE(app.HandleSystemMessages());
  // The key was taken while busy, and not acted on; nothing else ran.
  EXPECT_EQ(host.Pending(), 0u);
  EXPECT_TRUE(order.empty());
  app.ProcessMessages();
  EXPECT_EQ(order, (std::vector<std::string>{"posted", "idle"}));
}

}  // namespace
