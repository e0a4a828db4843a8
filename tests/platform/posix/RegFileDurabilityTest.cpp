// The registry file under crashes, failing disks and launchers that write at the same time.
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/posix/ChildProcess.h"
#include "platform/posix/RegFileFixture.h"
#include "platform/posix/SystemCallPlan.h"

namespace {

using namespace std::string_literals;

using RegFileDurability = RegFileFixture;

RegistryValue Dword(std::uint32_t number) {
  std::string data(4, '\0');
  for (std::size_t i = 0; i < 4; ++i)
    data[i] = static_cast<char>((number >> (8 * i)) & 0xFF);
  return {RegType::Dword, data};
}

// A child process that dies with the test, runs `body` and exits with its result.
template <typename Body>
pid_t Child(Body body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    ::_exit(body() ? 0 : 1);
  }
  return pid;
}

// The calls of this process follow a plan while it lives.
class Following {
 public:
  explicit Following(const StepPlan& plan) { FollowPlan(plan); }
  ~Following() { StopFollowing(); }
  Following(const Following&) = delete;
  Following& operator=(const Following&) = delete;
};

TEST_F(RegFileDurability, AHalfWrittenFileLeftByACrashLosesNothing) {
  {
    auto hive = FreshHive();
    ASSERT_TRUE(Put(*hive, "Software\\Kelvora", "Location", {RegType::Sz, "C:\\Juegos\\\0"s}));
    ASSERT_TRUE(Put(*hive, "Software\\Kelvora", "Version", Dword(431)));
  }
  const std::filesystem::path leftover = File().string() + ".tmp";
  WriteFile(leftover, "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Kel");

  auto hive = FreshHive();
  EXPECT_EQ(Get(*hive, "Software\\Kelvora", "Version"), Dword(431));
  ASSERT_TRUE(Put(*hive, "Software\\Kelvora", "IP", {RegType::Sz, "host\0"s}));

  auto after = FreshHive();
  EXPECT_EQ(Get(*after, "Software\\Kelvora", "Location"),
            (RegistryValue{RegType::Sz, "C:\\Juegos\\\0"s}));
  EXPECT_EQ(Get(*after, "Software\\Kelvora", "Version"), Dword(431));
  EXPECT_EQ(Get(*after, "Software\\Kelvora", "IP"), (RegistryValue{RegType::Sz, "host\0"s}));
  EXPECT_FALSE(std::filesystem::exists(leftover));
}

// A registry file with two values, and the write these tests make in it: one of them changed.
// The steps of that write are noted once in SetUp; each test then acts on them one by one.
class RegFileSteps : public RegFileFixture {
 protected:
  void SetUp() override {
    {
      auto hive = FreshHive();
      ASSERT_TRUE(Put(*hive, "Software\\Kelvora", "Kept", {RegType::Sz, "before\0"s}));
      ASSERT_TRUE(Put(*hive, "Software\\Kelvora", "Version", Dword(427)));
    }
    before = FileText();
    {
      const Following noting({});
      ASSERT_TRUE(Change());
    }
    steps = StepsTaken();
    after = FileText();
    ASSERT_NE(after, before);
    ASSERT_FALSE(steps.empty());
    WriteFile(before);
  }

  bool Change() const {
    auto hive = FreshHive();
    return Put(*hive, "Software\\Kelvora", "Version", Dword(431));
  }

  std::string StepName(std::size_t at) const {
    return std::to_string(at) + " (" + NameOf(steps[at - 1]) + ")";
  }

  // After a write that was killed or failed: the file is the old one or the new one, whole, and
  // the next write goes through and leaves nothing but the file in its folder.
  void ExpectAWriteNowFindsItWholeAndTidiesUp() {
    const std::string left = FileText();
    EXPECT_TRUE(left == before || left == after) << "the file holds:\n" << left;
    ASSERT_TRUE(Change());
    EXPECT_EQ(FileText(), after);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
      names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"registry.reg"});
    WriteFile(before);
  }

  std::string before, after;
  std::vector<Step> steps;
};

// What lets a write outlast a crash or a power cut: the new text goes into a file of its own,
// which is on disk before it takes the old file's name; the folder is put on disk after the
// rename, which only then lasts.
TEST_F(RegFileSteps, AWriteIsOnDiskBeforeItsRenameAndTheFolderAfterIt) {
  std::vector<std::string> names;  // a run of writes counts once
  for (const Step step : steps) {
    if (names.empty() || names.back() != NameOf(step))
      names.emplace_back(NameOf(step));
  }
  EXPECT_EQ(names, (std::vector<std::string>{"open", "write", "sync of the file", "rename",
                                             "sync of the folder"}));
}

TEST_F(RegFileSteps, AWriterKilledAtEachStepLeavesTheOldFileOrTheNewOneWhole) {
  for (std::size_t at = 1; at <= steps.size(); ++at) {
    SCOPED_TRACE("killed at step " + StepName(at));
    const pid_t writer = Child([&] {
      FollowPlan({.act = Act::Kill, .at = static_cast<int>(at)});
      return Change();
    });
    ASSERT_GT(writer, 0);
    const std::optional<int> end = EndOf(writer, 10);
    ASSERT_TRUE(end && WIFSIGNALED(*end) && WTERMSIG(*end) == SIGKILL)
        << "the writer " << Described(end);
    ExpectAWriteNowFindsItWholeAndTidiesUp();
  }
}

TEST_F(RegFileSteps, AStepThatFailsRefusesTheWriteAndLeavesTheFileWhole) {
  for (std::size_t at = 1; at <= steps.size(); ++at) {
    SCOPED_TRACE("failed at step " + StepName(at));
    bool written;
    {
      const Following failing({.act = Act::Fail, .at = static_cast<int>(at)});
      written = Change();
    }
    EXPECT_FALSE(written);
    ExpectAWriteNowFindsItWholeAndTidiesUp();
  }
}

// Two launchers at once: the second one writes while the first is held between reading the
// file and replacing it. It must wait for the first, or one of the two values is lost.
TEST_F(RegFileSteps, ASecondWriterWaitsForTheFirstSoNeitherValueIsLost) {
  Pipe held, release;
  const pid_t first = Child([&] {
    FollowPlan(
        {.act = Act::Hold, .at = 1, .heldFd = held.Writing(), .releaseFd = release.Reading()});
    auto hive = FreshHive();
    return Put(*hive, "Software\\Kelvora", "First", Dword(1));
  });
  ASSERT_GT(first, 0);
  ASSERT_EQ(ArrivalWithin(held.Reading(), 10), Arrival::Byte)
      << "the first writer did not come to its first step within 10 s";

  Pipe lockAsked;
  const pid_t second = Child([&] {
    FollowPlan({.lockAskedFd = lockAsked.Writing()});
    auto hive = FreshHive();
    return Put(*hive, "Software\\Kelvora", "Second", Dword(2));
  });
  ASSERT_GT(second, 0);
  lockAsked.CloseWriting();  // the pipe ends when the second writer does
  const Arrival asked = ArrivalWithin(lockAsked.Reading(), 10);
  EXPECT_NE(asked, Arrival::End) << "the second writer wrote without waiting for the first";
  EXPECT_NE(asked, Arrival::Nothing)
      << "the second writer neither asked for the lock nor ended within 10 s";

  const char go = 'g';
  ASSERT_EQ(::write(release.Writing(), &go, 1), 1);
  const std::optional<int> firstEnd = EndOf(first, 10);
  const std::optional<int> secondEnd = EndOf(second, 10);
  EXPECT_TRUE(ExitedWith(firstEnd, 0)) << "the first writer " << Described(firstEnd);
  EXPECT_TRUE(ExitedWith(secondEnd, 0)) << "the second writer " << Described(secondEnd);
  auto hive = FreshHive();
  EXPECT_EQ(Get(*hive, "Software\\Kelvora", "First"), Dword(1));
  EXPECT_EQ(Get(*hive, "Software\\Kelvora", "Second"), Dword(2));
}

TEST_F(RegFileDurability, AnOpenKeySeesAndKeepsWhatOthersWroteSinceItWasOpened) {
  auto first = FreshHive();
  auto second = FreshHive();
  auto key = first->OpenKey(RegistryRoot::LocalMachine, "Software\\Kelvora", true);
  ASSERT_NE(key, nullptr);
  ASSERT_TRUE(key->SetValue("Mine", Dword(1)));
  ASSERT_TRUE(Put(*second, "Software\\Kelvora", "Theirs", Dword(2)));
  ASSERT_TRUE(Put(*second, "Software\\Other", "Theirs", Dword(3)));
  EXPECT_EQ(key->QueryValue("Theirs"), Dword(2));
  ASSERT_TRUE(key->SetValue("MineAgain", Dword(4)));

  auto after = FreshHive();
  EXPECT_EQ(Get(*after, "Software\\Kelvora", "Mine"), Dword(1));
  EXPECT_EQ(Get(*after, "Software\\Kelvora", "Theirs"), Dword(2));
  EXPECT_EQ(Get(*after, "Software\\Other", "Theirs"), Dword(3));
  EXPECT_EQ(Get(*after, "Software\\Kelvora", "MineAgain"), Dword(4));

  // A key removed by hand from the file takes its open handles with it.
  WriteFile("REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software]\r\n");
  EXPECT_EQ(key->QueryValue("Mine"), std::nullopt);
  EXPECT_FALSE(key->SetValue("Mine", Dword(5)));
}

}  // namespace
