// The launcher's writes on the registry file are wholes: processes killed at random moments of
// first runs and of clicks, and two launchers clicking at once while one of them is held up,
// never leave an edition key in part, a client key mixing two editions, or a file that does not
// read.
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
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "ClientValues.h"
#include "discovery/EditionDetection.h"
#include "doubles/RecordedDetection.h"
#include "editions/Activation.h"
#include "editions/EditionProfiles.h"
#include "editions/KeyPaths.h"
#include "platform/posix/PosixFileSystem.h"
#include "platform/posix/RegFileError.h"
#include "platform/posix/RegFileFormat.h"
#include "platform/posix/RegFileHive.h"
#include "platform/posix/TempFolder.h"
#include "platform/rules/FileProfileReader.h"

namespace fs = std::filesystem;

namespace {

std::string Text(std::string_view text) {
  return std::string(text) + '\0';
}

// A child process that dies with the test and runs `body` until it is killed.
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

void Kill(pid_t pid) {
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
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
  std::mt19937 random{20261225};
};

TEST_F(RegFileWholeWrites, AClickKilledAtAnyMomentLeavesTheClientKeyWhollyOneEdition) {
  ReplaceFile(BothEditionsText());
  for (int trial = 0; trial < 60; ++trial) {
    const pid_t clicker = Child([this] {
      RegFileHive hive(File());
      for (int click = 0;; ++click)
        ActivateEdition(hive, click % 2 ? Edition::Internacional : Edition::Latino);
    });
    std::this_thread::sleep_for(
        std::chrono::microseconds(std::uniform_int_distribution(0, 20000)(random)));
    Kill(clicker);
    RegFileKey machine = Machine();
    ExpectClientIsOneEdition(machine);
    const RegFileKey* client = machine.Find(SplitKeyPath(ActiveKeyPath));
    ASSERT_TRUE(client && client->Value("Other")) << "a value no click writes was lost";
    if (HasFailure())
      break;
  }
}

TEST_F(RegFileWholeWrites, AFirstRunKilledAtAnyMomentLeavesEachEditionKeyAbsentOrWhole) {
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
  for (int trial = 0; trial < 60; ++trial) {
    const pid_t launcher = Child([&] {
      for (;;) {
        ReplaceFile(fresh);
        RegFileHive hive(File());
        PosixFileSystem drive(Drive().string());
        FileProfileReader profiles(drive);
        RecordedDetection(hive, drive, profiles).Run();
      }
    });
    std::this_thread::sleep_for(
        std::chrono::microseconds(std::uniform_int_distribution(0, 20000)(random)));
    Kill(launcher);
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

TEST_F(RegFileWholeWrites, TwoLaunchersClickingAtOnceNeverMixTheClientKey) {
  ReplaceFile(BothEditionsText());
  const auto clicking = [this](Edition edition) {
    return Child([this, edition] {
      RegFileHive hive(File());
      for (;;)
        ActivateEdition(hive, edition);
    });
  };
  const pid_t latino = clicking(Edition::Latino);
  const pid_t inter = clicking(Edition::Internacional);
  // One launcher is held up now and then for a few milliseconds, as on a slow disk, while the
  // file is looked at between and during their writes.
  for (int look = 0; look < 300 && !HasFailure(); ++look) {
    const bool hold = look % 3 == 0;
    if (hold)
      ::kill(latino, SIGSTOP);
    std::this_thread::sleep_for(
        std::chrono::microseconds(std::uniform_int_distribution(0, 3000)(random)));
    RegFileKey machine = Machine();
    ExpectClientIsOneEdition(machine);
    if (hold)
      ::kill(latino, SIGCONT);
  }
  Kill(latino);
  Kill(inter);
  RegFileKey machine = Machine();
  ExpectClientIsOneEdition(machine);
}

}  // namespace
