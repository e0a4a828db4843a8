// The registry file under crashes and under launchers that write at the same time.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "posix/RegFileFixture.h"

namespace {

using namespace std::string_literals;

using RegFileDurability = RegFileFixture;

// Puts the file-backed registry through a stale partial file, a writer killed in mid-run, several
// processes writing at once, and a key held open while another hive writes. What one hive wrote is
// mostly read back through another made afterwards, so the comparison does not rest on what the
// writer remembers. Dword packs a number lowest byte first, 431 becoming AF 01 00 00, and NumberOf
// turns such data back. Child forks the other processes, which report to the test only by exit
// code.
RegistryValue Dword(std::uint32_t number) {
  std::string data(4, '\0');
  for (std::size_t i = 0; i < 4; ++i)
    data[i] = static_cast<char>((number >> (8 * i)) & 0xFF);
  return {RegType::Dword, data};
}

// Bytes that are missing count as zero and those past the fourth are ignored. Going through
// unsigned char keeps a byte of 0x80 or more from spreading its sign over the higher bits.
std::uint32_t NumberOf(const RegistryValue& value) {
  std::uint32_t number = 0;
  for (std::size_t i = 0; i < value.data.size() && i < 4; ++i) {
    number |= std::uint32_t{static_cast<unsigned char>(value.data[i])} << (8 * i);
  }
  return number;
}

// A child process that dies with the test, runs `body` and exits with its result.
template <typename Body>
pid_t Child(Body body) {
  // A failed fork hands -1 to the caller, who must check for it before kill: kill(-1) signals
  // every process it may reach.
  const pid_t pid = ::fork();
  // The child must not leave this block, or it would run the rest of the test a second time. _exit
  // also skips the exit handlers copied from the parent.
  if (pid == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    ::_exit(body() ? 0 : 1);
  }
  return pid;
}

// Blocks until the child ends. A child ended by a signal gives -1, which no real exit code can be.
int ExitCodeOf(pid_t pid) {
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
    return -1;
  return WEXITSTATUS(status);
}

TEST_F(RegFileDurability, AHalfWrittenFileLeftByACrashLosesNothing) {
  {
    auto hive = FreshHive();
    // The s suffix keeps the closing NUL as part of the data; a plain literal would be cut off
    // before it.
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

TEST_F(RegFileDurability, AWriterKilledAtAnyMomentLeavesTheFileWhole) {
  {
    auto hive = FreshHive();
    ASSERT_TRUE(Put(*hive, "Software\\Kelvora", "Kept", {RegType::Sz, "before\0"s}));
  }
  // The last count that survived is where the next round goes on. If 23 was left on file, the next
  // writer starts at 24 and is killed once 43 or more has been read.
  std::uint32_t seen = 0;
  for (int round = 0; round < 3; ++round) {
    const std::uint32_t from = seen;
    const pid_t writer = Child([&] {
      auto hive = FreshHive();
      std::string log;
      for (std::uint32_t i = from + 1; i < from + 1000000; ++i) {
        log += 'x';  // the file grows with every write
        if (!Put(*hive, "Software\\Kelvora", "Counter", Dword(i)) ||
            !Put(*hive, "Software\\Kelvora\\Log", "Text", {RegType::Sz, log + '\0'})) {
          return false;
        }
      }
      return true;
    });
    ASSERT_GT(writer, 0);
    // Read alongside the writer until it has made some progress, then kill it.
    auto reader = FreshHive();
    while (true) {
      const std::optional<RegistryValue> counter = Get(*reader, "Software\\Kelvora", "Counter");
      if (counter && NumberOf(*counter) >= from + 20)
        break;
      int status;
      // WNOHANG gives 0 while the writer runs. Without this check a writer that gave up would
      // leave the loop waiting for ever.
      ASSERT_EQ(::waitpid(writer, &status, WNOHANG), 0) << "the writer stopped by itself";
    }
    ::kill(writer, SIGKILL);
    ::waitpid(writer, nullptr, 0);

    auto after = FreshHive();
    EXPECT_EQ(Get(*after, "Software\\Kelvora", "Kept"), (RegistryValue{RegType::Sz, "before\0"s}));
    const std::optional<RegistryValue> counter = Get(*after, "Software\\Kelvora", "Counter");
    ASSERT_TRUE(counter);
    // Not an exact match, because the writer goes on between the last read and the kill.
    EXPECT_GE(NumberOf(*counter), from + 20);
    seen = NumberOf(*counter);
  }
  auto last = FreshHive();
  EXPECT_TRUE(Put(*last, "Software\\Kelvora", "After", Dword(1)));
  EXPECT_EQ(Get(*last, "Software\\Kelvora", "Counter"), Dword(seen));
}

TEST_F(RegFileDurability, LaunchersWritingAtOnceLoseNoneOfEachOthersWrites) {
  constexpr int kWriters = 4;
  constexpr int kValues = 30;
  // A starting gun: read returns 0 only when no process holds the write end any more, so each
  // child closes its own copy and then waits for the parent to close the last.
  int start[2];
  ASSERT_EQ(::pipe(start), 0);
  std::vector<pid_t> writers;
  for (int w = 0; w < kWriters; ++w) {
    writers.push_back(Child([&, w] {
      ::close(start[1]);
      char go;
      if (::read(start[0], &go, 1) != 0)
        return false;  // released when the pipe closes
      auto hive = FreshHive();
      for (int i = 0; i < kValues; ++i) {
        const std::string name = "W" + std::to_string(w) + "_" + std::to_string(i);
        if (!Put(*hive, "Software\\Shared", name, Dword(static_cast<std::uint32_t>(i)))) {
          return false;
        }
        if (!Put(*hive, "Software\\Shared\\Own" + std::to_string(w) + "\\" + std::to_string(i),
                 "Writer", Dword(static_cast<std::uint32_t>(w)))) {
          return false;
        }
      }
      return true;
    }));
    ASSERT_GT(writers.back(), 0);
  }
  ::close(start[0]);
  ::close(start[1]);
  for (pid_t writer : writers)
    EXPECT_EQ(ExitCodeOf(writer), 0);

  auto hive = FreshHive();
  for (int w = 0; w < kWriters; ++w) {
    for (int i = 0; i < kValues; ++i) {
      const std::string name = "W" + std::to_string(w) + "_" + std::to_string(i);
      // A writer saving from a view older than another's Put would drop that value, and the name
      // tells whose: W2_7 is writer 2's.
      EXPECT_EQ(Get(*hive, "Software\\Shared", name), Dword(static_cast<std::uint32_t>(i))) << name;
      EXPECT_EQ(Get(*hive, "Software\\Shared\\Own" + std::to_string(w) + "\\" + std::to_string(i),
                    "Writer"),
                Dword(static_cast<std::uint32_t>(w)))
          << name;
    }
  }
}

TEST_F(RegFileDurability, AnOpenKeySeesAndKeepsWhatOthersWroteSinceItWasOpened) {
  auto first = FreshHive();
  auto second = FreshHive();
  auto key = first->OpenKey(RegistryRoot::LocalMachine, "Software\\Kelvora", true);
  ASSERT_NE(key, nullptr);
  ASSERT_TRUE(key->SetValue("Mine", Dword(1)));
  // The second hive was made before "Mine" was written, so its write must not bring back the older
  // state.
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
  // The handle must not answer from memory, nor may SetValue bring the removed key back.
  EXPECT_EQ(key->QueryValue("Mine"), std::nullopt);
  EXPECT_FALSE(key->SetValue("Mine", Dword(5)));
}

}  // namespace
