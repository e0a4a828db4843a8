// The launcher's writes on the registry file are wholes: processes killed at each step of their
// writes in first runs and in clicks, and two launchers clicking at once while one of them is
// held at each step, never leave an edition key in part, a client key mixing two editions, or a
// file that does not read.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "ClientValues.h"
#include "discovery/EditionDetection.h"
#include "doubles/RecordedDetection.h"
#include "editions/Activation.h"
#include "editions/EditionProfiles.h"
#include "editions/KeyPaths.h"
#include "platform/posix/ChildProcess.h"
#include "platform/posix/PosixFileSystem.h"
#include "platform/posix/RegFileError.h"
#include "platform/posix/RegFileFormat.h"
#include "platform/posix/RegFileHive.h"
#include "platform/posix/SystemCallPlan.h"
#include "platform/posix/TempFolder.h"
#include "platform/rules/FileProfileReader.h"

namespace fs = std::filesystem;

namespace {

std::string Text(std::string_view text) {
  return std::string(text) + '\0';
}

// A child process that dies with the test, runs `body` and exits.
template <typename Body>
pid_t Child(Body body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    try {
      body();
    } catch (...) {
    }
    ::_exit(0);
  }
  return pid;
}

// How many write steps `body` takes, run here.
template <typename Body>
std::size_t StepsOf(Body body) {
  FollowPlan({});
  body();
  StopFollowing();
  return StepsTaken().size();
}

// Runs `body` in a child killed at its write step `at`; false when it was not.
template <typename Body>
bool KilledAt(std::size_t at, Body body) {
  const pid_t child = Child([&] {
    FollowPlan({.act = Act::Kill, .at = static_cast<int>(at)});
    body();
  });
  const std::optional<int> end = EndOf(child, 10);
  return end && WIFSIGNALED(*end) && WTERMSIG(*end) == SIGKILL;
}

class RegFileWholeWrites : public testing::Test {
 protected:
  fs::path File() const { return folder.Path() / "registry.reg"; }
  fs::path Drive() const { return folder.Path() / "drive_c"; }

  // Puts `text` in the registry file as a write of the launcher would: whole, by a rename.
  void ReplaceFile(const std::string& text) const {
    const fs::path temporary = folder.Path() / "setup.tmp";
    std::ofstream(temporary, std::ios::binary) << text;
    fs::rename(temporary, File());
  }

  // The machine as the file holds it now; fails the test when the file does not read.
  RegFileKey Machine() const {
    std::ifstream in(File(), std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    try {
      return ParseRegFile(text, File().string());
    } catch (const RegistryFileError& error) {
      ADD_FAILURE() << error.Message();
      return {};
    }
  }

  static std::vector<std::optional<RegistryValue>> Values(RegFileKey& machine,
                                                          const std::string& path,
                                                          const auto& names) {
    std::vector<std::optional<RegistryValue>> values;
    const RegFileKey* key = machine.Find(SplitKeyPath(path));
    for (const char* name : names) {
      const RegistryValue* value = key ? key->Value(name) : nullptr;
      values.push_back(value ? std::optional(*value) : std::nullopt);
    }
    return values;
  }

  // Both edition keys, each with values of its own, and the client's key on Latino.
  std::string BothEditionsText() const {
    std::string text = "REGEDIT4\r\n\r\n";
    for (const Edition edition : AllEditions) {
      const EditionProfile& profile = ProfileOf(edition);
      text += "[HKEY_LOCAL_MACHINE\\" + EditionsKeyPath + EditionSuffix(edition) + "]\r\n";
      for (const char* name : kEditionValues) {
        if (std::string_view(name) != "Version")
          text += "\"" + std::string(name) + "\"=\"" + std::string(profile.subkeyName) + " " +
                  name + "\"\r\n";
      }
      text += edition == Edition::Latino ? "\"Version\"=dword:000001ab\r\n\r\n"
                                         : "\"Version\"=dword:00000190\r\n\r\n";
    }
    text += "[HKEY_LOCAL_MACHINE\\" + ActiveKeyPath + "]\r\n";
    for (const char* name : kClientValues) {
      if (std::string_view(name) != "Version")
        text += "\"" + std::string(name) + "\"=\"Latino " + name + "\"\r\n";
    }
    text += "\"Version\"=dword:000001ab\r\n\"Other\"=\"kept\"\r\n";
    return text;
  }

  // Whether the client's key holds exactly one edition key's seven values.
  void ExpectClientIsOneEdition(RegFileKey& machine) {
    const auto client = Values(machine, ActiveKeyPath, kClientValues);
    bool one = false;
    for (const Edition edition : AllEditions)
      one =
          one || client == Values(machine, EditionsKeyPath + EditionSuffix(edition), kClientValues);
    EXPECT_TRUE(one) << "the client's key mixes two editions";
  }

  TempFolder folder;
};

TEST_F(RegFileWholeWrites, AClickKilledAtEachStepLeavesTheClientKeyWhollyOneEdition) {
  const auto click = [this] {
    RegFileHive hive(File());
    ActivateEdition(hive, Edition::Internacional);
  };
  ReplaceFile(BothEditionsText());
  const std::size_t steps = StepsOf(click);
  ASSERT_GT(steps, 0u);
  for (std::size_t at = 1; at <= steps; ++at) {
    SCOPED_TRACE("killed at step " + std::to_string(at) + " of " + std::to_string(steps));
    ReplaceFile(BothEditionsText());
    ASSERT_TRUE(KilledAt(at, click));
    RegFileKey machine = Machine();
    ExpectClientIsOneEdition(machine);
    const RegFileKey* client = machine.Find(SplitKeyPath(ActiveKeyPath));
    ASSERT_TRUE(client && client->Value("Other")) << "a value no click writes was lost";
    if (HasFailure())
      break;
  }
}

TEST_F(RegFileWholeWrites, AFirstRunKilledAtEachStepLeavesEachEditionKeyAbsentOrWhole) {
  for (const Edition edition : AllEditions) {
    const fs::path installation = Drive() / "Juegos" / ProfileOf(edition).subkeyName;
    fs::create_directories(installation);
    std::ofstream(installation / "KelLauncher.INI", std::ios::binary)
        << "[KelLauncher]\r\nIp=" << ProfileOf(edition).brokerHost << "\r\n";
  }
  // The client's key on Internacional, found first, so that both imports run every time.
  const std::string fresh = "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\" + ActiveKeyPath +
                            "]\r\n\"BuddyIP\"=\"" +
                            std::string(ProfileOf(Edition::Internacional).buddyHost) +
                            "\"\r\n\"Version\"=dword:00000190\r\n";
  const auto firstRun = [&] {
    RegFileHive hive(File());
    PosixFileSystem drive(Drive().string());
    FileProfileReader profiles(drive);
    RecordedDetection(hive, drive, profiles).Run();
  };
  ReplaceFile(fresh);
  const std::size_t steps = StepsOf(firstRun);
  ASSERT_GT(steps, 0u);
  for (std::size_t at = 1; at <= steps; ++at) {
    SCOPED_TRACE("killed at step " + std::to_string(at) + " of " + std::to_string(steps));
    ReplaceFile(fresh);
    ASSERT_TRUE(KilledAt(at, firstRun));
    RegFileKey machine = Machine();
    for (const Edition edition : AllEditions) {
      const std::string key = EditionsKeyPath + EditionSuffix(edition);
      if (!machine.Find(SplitKeyPath(key)))
        continue;
      for (const auto& value : Values(machine, key, kEditionValues))
        EXPECT_TRUE(value) << key << " holds part of an import";
      const RegistryValue* location = machine.Find(SplitKeyPath(key))->Value("Location");
      if (location) {
        EXPECT_EQ(location->data,
                  Text("C:\\Juegos\\" + std::string(ProfileOf(edition).subkeyName) + "\\"));
      }
    }
    if (HasFailure())
      break;
  }
}

// The second launcher clicks while the first is held at each step of its click in turn: it must
// wait for the first's lock, and whichever writes last, the client's key is one edition's.
TEST_F(RegFileWholeWrites, TwoLaunchersClickingAtOnceNeverMixTheClientKey) {
  const auto click = [this](Edition edition) {
    RegFileHive hive(File());
    ActivateEdition(hive, edition);
  };
  ReplaceFile(BothEditionsText());
  const std::size_t steps = StepsOf([&] { click(Edition::Internacional); });
  ASSERT_GT(steps, 0u);
  for (std::size_t at = 1; at <= steps; ++at) {
    SCOPED_TRACE("the first held at step " + std::to_string(at) + " of " + std::to_string(steps));
    ReplaceFile(BothEditionsText());
    Pipe held, release, lockAsked;
    const pid_t first = Child([&] {
      FollowPlan({.act = Act::Hold,
                  .at = static_cast<int>(at),
                  .heldFd = held.Writing(),
                  .releaseFd = release.Reading()});
      click(Edition::Internacional);
    });
    ASSERT_EQ(ArrivalWithin(held.Reading(), 10), Arrival::Byte)
        << "the first launcher did not come to the step within 10 s";
    const pid_t second = Child([&] {
      FollowPlan({.lockAskedFd = lockAsked.Writing()});
      click(Edition::Latino);
    });
    lockAsked.CloseWriting();
    EXPECT_EQ(ArrivalWithin(lockAsked.Reading(), 10), Arrival::Byte)
        << "the second launcher did not ask for the lock within 10 s";
    {
      RegFileKey machine = Machine();
      ExpectClientIsOneEdition(machine);
    }
    const char go = 'g';
    ASSERT_EQ(::write(release.Writing(), &go, 1), 1);
    const std::optional<int> firstEnd = EndOf(first, 20);
    const std::optional<int> secondEnd = EndOf(second, 20);
    EXPECT_TRUE(ExitedWith(firstEnd, 0)) << "the first launcher " << Described(firstEnd);
    EXPECT_TRUE(ExitedWith(secondEnd, 0)) << "the second launcher " << Described(secondEnd);
    RegFileKey machine = Machine();
    ExpectClientIsOneEdition(machine);
    if (HasFailure())
      break;
  }
}

}  // namespace
