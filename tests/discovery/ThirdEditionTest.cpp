// An editions table with a third row: detection, import, version sync, activation and the start
// of the client handle it as they handle the program's own two.
#include <gtest/gtest.h>

#include <array>
#include <stdexcept>
#include <string>
#include <vector>

#include "ClientValues.h"
#include "discovery/EditionDetection.h"
#include "doubles/RecordedDetection.h"
#include "editions/Activation.h"
#include "editions/EditionFixture.h"
#include "platform/memory/MemoryFileSystem.h"
#include "platform/memory/RecordingStarter.h"
#include "platform/rules/FileProfileReader.h"

namespace {

constexpr Edition kOriental = static_cast<Edition>(2);

constexpr std::array<EditionProfile, 3> kThreeEditions{
    EditionTable[0],
    EditionTable[1],
    EditionProfile{
        kOriental,
        "Oriental",
        "broker.oriental.skarrow.invalid",
        "buddy.oriental.skarrow.invalid",
        "http://fetch.oriental.skarrow.invalid/fetch/fetch.dll",
        "http://www.oriental.skarrow.invalid/fetch_note/note.htm",
        "http://member.oriental.skarrow.invalid/member/find_password.asp",
        "http://member.oriental.skarrow.invalid/member/term_of_use.asp",
        512,
    },
};
static_assert(WellFormedEditions(kThreeEditions));

class ThirdEdition : public testing::Test, protected EditionFixture {
 protected:
  void SetUp() override {
    for (const EditionProfile& profile : kThreeEditions) {
      drive.AddFile(FolderOf(profile) + "KelLauncher.INI",
                    "[KelLauncher]\r\nIp=" + std::string(profile.brokerHost) + "\r\n");
    }
  }
  static std::string FolderOf(const EditionProfile& profile) {
    return "C:\\Juegos\\" + std::string(profile.subkeyName) + "\\";
  }
  static std::string KeyOf(Edition edition) {
    return EditionsKeyPath + EditionSuffix(edition, kThreeEditions);
  }
  std::string Text(const std::string& key, const char* name) {
    const auto value = hive.Value(key, name);
    return value ? value->data.substr(0, value->data.find('\0')) : "(none)";
  }
  std::vector<std::string> Detect(FileSystem& searched) {
    RecordedDetection detection(hive, searched, profiles);
    detection.table = kThreeEditions;
    detection.Run();
    return detection.shown;
  }

  MemoryFileSystem drive;
  FileProfileReader profiles{drive};
  RecordingStarter starter;
};

TEST_F(ThirdEdition, IsDetectedImportedSyncedActivatedAndStarted) {
  // Found on the drive and imported with its own profile.
  EXPECT_EQ(Detect(drive), (std::vector<std::string>{"Latino", "Internacional", "Oriental"}));
  const std::string key = KeyOf(kOriental);
  EXPECT_EQ(key, "Software\\Kelvora\\SkarWC\\Oriental");
  EXPECT_EQ(Text(key, "Location"), "C:\\Juegos\\Oriental\\");
  EXPECT_EQ(Text(key, "IP"), "broker.oriental.skarrow.invalid");
  EXPECT_EQ(Text(key, "BuddyIP"), "buddy.oriental.skarrow.invalid");
  EXPECT_EQ(Text(key, "Url_Notice"), "http://www.oriental.skarrow.invalid/fetch_note/note.htm");
  EXPECT_EQ(VersionOf(key), 512);

  // With all three keys sound the drive is not searched again (an empty one would say so), and
  // the client's newer version of the third edition is recorded in its key.
  PutActiveKey(kThreeEditions[2].buddyHost, 530);
  MemoryFileSystem empty;
  EXPECT_EQ(Detect(empty), (std::vector<std::string>{"Latino", "Internacional", "Oriental"}));
  EXPECT_EQ(VersionOf(key), 530);

  // A choice of it copies its values into the client's key and starts its client.
  LaunchEdition(hive, starter, kOriental, kThreeEditions);
  for (const char* name : kClientValues) {
    EXPECT_EQ(hive.Value(ActiveKeyPath, name), hive.Value(key, name)) << name;
  }
  EXPECT_EQ(starter.Programs(), std::vector<std::string>{"C:\\Juegos\\Oriental\\KelLauncher.exe"});
}

TEST_F(ThirdEdition, TheProgramsOwnTableDoesNotKnowIt) {
  // Its file is passed over, and nothing stands in for its row.
  RecordedDetection detection(hive, drive, profiles);
  detection.Run();
  EXPECT_EQ(detection.shown, (std::vector<std::string>{"Latino", "Internacional"}));
  EXPECT_FALSE(hive.KeyExists(KeyOf(kOriental)));
  EXPECT_THROW(ProfileOf(kOriental), std::out_of_range);
  EXPECT_THROW(ActivateEdition(hive, kOriental), std::out_of_range);
}

}  // namespace
