#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "discovery/EditionDetection.h"
#include "doubles/RecordedDetection.h"
#include "editions/Activation.h"
#include "editions/EditionFixture.h"
#include "platform/memory/MemoryFileSystem.h"
#include "platform/rules/FileProfileReader.h"

namespace {

using namespace std::string_literals;

const EditionProfile& kLatino = ProfileOf(Edition::Latino);
const EditionProfile& kInter = ProfileOf(Edition::Internacional);

// The extra text continues the [KelLauncher] section until it opens a section of its own.
std::string IniFor(std::string_view brokerHost, std::string_view extra = "") {
  return "[KelLauncher]\r\nIp=" + std::string(brokerHost) + "\r\n" + std::string(extra);
}

class Detection : public testing::Test, protected EditionFixture {
 protected:
  std::vector<std::string> Detect() {
    RecordedDetection detection(hive, drive, profiles);
    detection.notes = true;
    detection.Run();
    return detection.events;
  }
  std::string Text(Edition edition, std::string_view name) {
    const auto value = hive.Value(KeyOf(edition), name);
    EXPECT_TRUE(value && value->type == RegType::Sz) << name;
    return value ? value->data.substr(0, value->data.find('\0')) : "";
  }
  std::size_t WritesBelow(Edition edition) {
    std::size_t count = 0;
    for (const std::string& write : hive.WriteLog()) {
      if (write.rfind(KeyOf(edition) + "\\", 0) == 0)
        ++count;
    }
    return count;
  }

  MemoryFileSystem drive;
  FileProfileReader profiles{drive};
};

// No paint event and no open listing show that the search was skipped. The version is still
// brought up to the client's, from 427 to 431.
TEST_F(Detection, WithBothKeysPresentTheDriveIsNotSearched) {
  PutEditionKey(Edition::Latino, "C:\\L\\", 427);
  PutEditionKey(Edition::Internacional, "C:\\I\\", 400);
  PutActiveKey(kLatino.buddyHost, 431);
  drive.AddFile("C:\\Juegos\\KelLauncher.INI", IniFor(kLatino.brokerHost));

  EXPECT_EQ(Detect(), (std::vector<std::string>{"show Latino", "show Internacional"}));
  EXPECT_EQ(drive.MostOpenListings(), 0);
  EXPECT_EQ(VersionOf(KeyOf(Edition::Latino)), 431);  // synchronised
}

TEST_F(Detection, NothingFoundTellsTheUserAndCreatesNoKey) {
  drive.AddFile("C:\\Juegos\\readme.txt", "KelLauncher.INI");
  EXPECT_EQ(Detect(), (std::vector<std::string>{
                          "paint", "no installation",
                          "message Error: No se Encontro ninguna version de Skarrow WC"}));
  EXPECT_FALSE(hive.KeyExists(EditionsKeyPath));
}

// The file is found despite its lower-case name. Url_Fetch is taken from [KelLauncher] but
// Url_Notice from [Skarrow], so the one in the first section is ignored; Url_ForgotPwd is in
// neither and gets the profile's default.
TEST_F(Detection, AnImportRecordsTheFileAndTheProfile) {
  drive.AddFile("C:\\Program Files\\Skarrow Inter\\kellauncher.ini",
                IniFor(kInter.brokerHost,
                       "Url_Fetch=http://mirror.example/fetch.dll\r\n"
                       "Url_Notice=http://wrong-section.example/\r\n"
                       "Url_Signup=\r\n"
                       "[Skarrow]\r\nUrl_Notice = http://notice.example/n.htm\r\n"));

  EXPECT_EQ(Detect(), (std::vector<std::string>{"paint", "show Internacional"}));
  EXPECT_EQ(Text(Edition::Internacional, "Location"), "C:\\Program Files\\Skarrow Inter\\");
  EXPECT_EQ(Text(Edition::Internacional, "Url_Fetch"), "http://mirror.example/fetch.dll");
  EXPECT_EQ(Text(Edition::Internacional, "Url_Notice"), "http://notice.example/n.htm");
  EXPECT_EQ(Text(Edition::Internacional, "Url_ForgotPwd"), kInter.defaultUrlForgotPwd);
  EXPECT_EQ(Text(Edition::Internacional, "Url_Signup"), "");  // present but empty: no default
  EXPECT_EQ(Text(Edition::Internacional, "IP"), kInter.brokerHost);
  EXPECT_EQ(Text(Edition::Internacional, "BuddyIP"), kInter.buddyHost);
  EXPECT_EQ(VersionOf(KeyOf(Edition::Internacional)), 400);
  EXPECT_FALSE(hive.KeyExists(KeyOf(Edition::Latino)));
}

TEST_F(Detection, AFileInTheDriveRootRecordsTheRootAsItsFolder) {
  drive.AddFile("C:\\KelLauncher.INI", IniFor(kLatino.brokerHost));
  Detect();
  EXPECT_EQ(Text(Edition::Latino, "Location"), "C:\\");
  EXPECT_EQ(Text(Edition::Latino, "Url_Notice"), kLatino.defaultUrlNotice);
}

TEST_F(Detection, AnEditionWhoseKeyExistedIsShownOnlyWhenItsFileIsFound) {
  struct Case {
    const char* what;
    bool latinoFileFound;
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {"both files", true, {"paint", "show Latino", "show Internacional"}},
      {"only the other edition's file", false, {"paint", "show Internacional"}},
  };
  for (const Case& c : cases) {
    hive = MemoryHive();
    MemoryFileSystem files;
    PutEditionKey(Edition::Latino, "C:\\Old Latino\\", 427);
    PutActiveKey(kInter.buddyHost, 405);
    if (c.latinoFileFound)
      files.AddFile("C:\\A\\KelLauncher.INI", IniFor(kLatino.brokerHost));
    files.AddFile("C:\\B\\KelLauncher.INI", IniFor(kInter.brokerHost));
    FileProfileReader reader(files);
    RecordedDetection detection(hive, files, reader);

    detection.Run();

    EXPECT_EQ(detection.events, c.events) << c.what;
    EXPECT_EQ(WritesBelow(Edition::Latino), 0u) << c.what;
    EXPECT_EQ(WritesBelow(Edition::Internacional), 9u) << c.what;  // 8 values, then raised once
    EXPECT_EQ(VersionOf(KeyOf(Edition::Internacional)), 405) << c.what;
  }
}

TEST_F(Detection, EveryFileOfAMissingEditionIsImportedAndTheLastOneWins) {
  PutActiveKey(kLatino.buddyHost, 431);
  // Depth first with each folder's own files last: C:\Juegos\Nuevo first, then C:\Juegos.
  drive.AddFile("C:\\Juegos\\KelLauncher.INI", IniFor(kLatino.brokerHost));
  drive.AddFile("C:\\Juegos\\Nuevo\\KelLauncher.INI", IniFor(kLatino.brokerHost));

  EXPECT_EQ(Detect(), (std::vector<std::string>{"paint", "show Latino", "show Latino"}));
  EXPECT_EQ(Text(Edition::Latino, "Location"), "C:\\Juegos\\");
  EXPECT_EQ(VersionOf(KeyOf(Edition::Latino)), 431);
  // Two imports, the first raised by the sync after it; the second keeps the raised version.
  EXPECT_EQ(WritesBelow(Edition::Latino), 17u);
}

// The demo machine: Latino chosen and its client updated to 432, then Internacional chosen, then
// a search again. The import of a key already recorded never makes it older; the next choice of
// Latino tells the client the version it has.
TEST_F(Detection, ASearchAgainNeverLowersARecordedVersion) {
  struct Case {
    const char* what;
    std::function<void(MemoryHive&, const std::string& key)> recorded;
    std::int32_t expected;
  };
  const Case cases[] = {
      {"a higher version recorded",
       [](MemoryHive& h, const std::string& k) { h.PutInteger(k, "Version", 432); }, 432},
      {"a lower version recorded",
       [](MemoryHive& h, const std::string& k) { h.PutInteger(k, "Version", 300); }, 427},
      {"a version as text",
       [](MemoryHive& h, const std::string& k) { h.PutString(k, "Version", "500"); }, 427},
      {"no version", [](MemoryHive& h, const std::string& k) { h.RemoveValue(k, "Version"); }, 427},
      {"no key", [](MemoryHive& h, const std::string& k) { h.RemoveKey(k); }, 427},
  };
  drive.AddFile("C:\\Juegos\\Latino\\KelLauncher.INI", IniFor(kLatino.brokerHost));
  drive.AddFile("C:\\Juegos\\Inter\\KelLauncher.INI", IniFor(kInter.brokerHost));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    hive = MemoryHive();
    PutEditionKey(Edition::Latino, "C:\\Juegos\\Latino\\", 427);
    c.recorded(hive, KeyOf(Edition::Latino));
    PutEditionKey(Edition::Internacional, "C:\\Juegos\\Inter\\", 400);
    PutActiveKey(kInter.buddyHost, 400);
    RecordedDetection detection(hive, drive, profiles);
    detection.notes = true;
    detection.searchAgain = true;

    detection.Run();

    EXPECT_EQ(detection.events,
              (std::vector<std::string>{"paint", "show Latino", "show Internacional"}));
    EXPECT_EQ(VersionOf(KeyOf(Edition::Latino)), c.expected);
    EXPECT_EQ(VersionOf(KeyOf(Edition::Internacional)), 400);
    ActivateEdition(hive, Edition::Latino);
    EXPECT_EQ(VersionOf(ActiveKeyPath), c.expected);
  }
}

// A file larger than any installation file is passed over unread, whatever it begins with, so
// that no file can hold the window up; one of the largest size taken is read as any other.
TEST_F(Detection, AFileLargerThanAnyInstallationFileIsPassedOverUnread) {
  for (const std::uint64_t size : {kLargestInstallationFile, kLargestInstallationFile + 1}) {
    SCOPED_TRACE(size);
    hive = MemoryHive();
    MemoryFileSystem files;
    std::string text = IniFor(kLatino.brokerHost);
    text.resize(size, ' ');
    files.AddFile("C:\\A\\KelLauncher.INI", text);
    files.AddFile("C:\\B\\KelLauncher.INI", IniFor(kInter.brokerHost));
    FileProfileReader reader(files);
    RecordedDetection detection(hive, files, reader);

    detection.Run();

    const bool read = size <= kLargestInstallationFile;
    EXPECT_EQ(detection.shown, read ? (std::vector<std::string>{"Latino", "Internacional"})
                                    : std::vector<std::string>{"Internacional"});
    EXPECT_EQ(hive.KeyExists(KeyOf(Edition::Latino)), read);
  }
}

// Launcher files were found, so the message for an empty search is not expected, only the paint.
// In order they hold a host in the wrong case, a commented-out Ip, an Ip in the wrong section, no
// Ip, binary data, an unknown host, and valid text that cannot be read.
TEST_F(Detection, FilesOfNoEditionArePassedOverSilently) {
  std::string upperHost(kLatino.brokerHost);
  for (char& ch : upperHost)
    ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  drive.AddFile("C:\\a\\KelLauncher.INI", IniFor(upperHost));
  drive.AddFile("C:\\b\\KelLauncher.INI",
                "[KelLauncher]\r\n; Ip=" + std::string(kLatino.brokerHost));
  drive.AddFile("C:\\c\\KelLauncher.INI", "[Skarrow]\r\nIp=" + std::string(kLatino.brokerHost));
  drive.AddFile("C:\\d\\KelLauncher.INI", "[KelLauncher]\r\nUrl_Fetch=http://x.example/\r\n");
  // The literal is split after \x7F because the E would otherwise count as another hex digit, and
  // the s suffix keeps the bytes after the first NUL.
  drive.AddFile("C:\\e\\KelLauncher.INI",
                "\x7F"
                "ELF\x02\x01\x01\0\0\0binary"s);
  drive.AddFile("C:\\f\\KelLauncher.INI", IniFor("broker.other.example"));
  drive.AddFile("C:\\g\\KelLauncher.INI", IniFor(kLatino.brokerHost));
  drive.RefuseReading("C:\\g\\KelLauncher.INI");

  EXPECT_EQ(Detect(), std::vector<std::string>{"paint"});
  EXPECT_FALSE(hive.KeyExists(EditionsKeyPath));
}

TEST_F(Detection, AKeyWithoutFullAccessCountsAsMissing) {
  PutEditionKey(Edition::Latino, "C:\\L\\", 427);
  PutEditionKey(Edition::Internacional, "C:\\I\\", 400);
  hive.RefuseFullAccess(KeyOf(Edition::Latino));
  drive.AddFile("C:\\A\\KelLauncher.INI", IniFor(kLatino.brokerHost));

  RecordedDetection detection(hive, drive, profiles);
  // The drive is searched, and the import cannot open the key it means to write.
  EXPECT_EQ(FailureOf([&] { detection.Run(); }), "Failed to set data for 'Location'");
  EXPECT_EQ(detection.events, std::vector<std::string>{"paint"});
  EXPECT_EQ(hive.Value(KeyOf(Edition::Latino), "Location")->data, "C:\\L\\\0"s);
}

// A first start finds every edition installed, in whichever order the search finds their files,
// and leaves the keys a second start would: the version check after the imports waits until the
// client's own edition is imported. Where that edition is not installed at all, the check fails
// as it always has, with nothing offered.
TEST_F(Detection, AFirstStartOffersWhatItFindsInAnyOrderAndASecondStartChangesNothing) {
  const std::vector<std::vector<Edition>> orders = {
      {Edition::Latino, Edition::Internacional},
      {Edition::Internacional, Edition::Latino},
      {Edition::Latino},
      {Edition::Internacional},
  };
  const std::vector<std::optional<Edition>> clients = {Edition::Latino, Edition::Internacional,
                                                       std::nullopt};
  const std::vector<std::optional<Edition>> recorded = {std::nullopt, Edition::Latino,
                                                        Edition::Internacional};
  const auto name = [](Edition edition) { return std::string(ProfileOf(edition).subkeyName); };
  // Every value of both edition keys, as text.
  const auto keys = [this, &name] {
    std::string all;
    for (Edition edition : AllEditions) {
      for (const std::string& value : hive.ValueNames(KeyOf(edition)))
        all += name(edition) + "\\" + value + "=" + hive.Value(KeyOf(edition), value)->data + ";";
    }
    return all;
  };
  for (const std::vector<Edition>& order : orders) {
    for (const std::optional<Edition>& client : clients) {
      for (const std::optional<Edition>& key : recorded) {
        std::string what;
        for (Edition edition : order)
          what += name(edition) + " ";
        what += "found, client " + (client ? name(*client) : "none") + ", key " +
                (key ? name(*key) : "none");
        const auto setUp = [&](MemoryFileSystem& files) {
          hive = MemoryHive();
          if (client)
            PutActiveKey(ProfileOf(*client).buddyHost, 431);
          if (key)
            PutEditionKey(*key, "C:\\Old\\", 425);
          // Folders in the search's order: depth first, each folder's own files last.
          std::string folder = "C:\\";
          for (auto edition = order.rbegin(); edition != order.rend(); ++edition) {
            files.AddFile(folder + "KelLauncher.INI", IniFor(ProfileOf(*edition).brokerHost));
            folder += "Sub\\";
          }
        };
        MemoryFileSystem files;
        setUp(files);
        FileProfileReader reader(files);
        RecordedDetection first(hive, files, reader);
        const std::string failure = FailureOf([&] { first.Run(); });

        const bool clientInstalled = !client || *client == key ||
                                     std::find(order.begin(), order.end(), *client) != order.end();
        const bool imports = std::find_if(order.begin(), order.end(),
                                          [&](Edition e) { return e != key; }) != order.end();
        if (!clientInstalled && imports) {
          EXPECT_EQ(failure, "Failed to get data for 'Version'") << what;
          EXPECT_EQ(first.shown, std::vector<std::string>{}) << what;
          continue;
        }
        EXPECT_EQ(failure, "(no failure)") << what;
        std::vector<std::string> offered;
        for (Edition edition : order)
          offered.push_back(name(edition));
        EXPECT_EQ(first.shown, offered) << what;
        const std::string afterFirst = keys();
        RecordedDetection second(hive, files, reader);
        EXPECT_EQ(FailureOf([&] { second.Run(); }), "(no failure)") << what;
        EXPECT_EQ(keys(), afterFirst) << what;
        if (client && *client != key && imports) {
          EXPECT_EQ(VersionOf(KeyOf(*client)), 431) << what;
        }
      }
    }
  }
}

TEST_F(Detection, AnEditionKeyThatCannotBeCreatedFailsOnItsFirstValue) {
  hive.RefuseCreate(KeyOf(Edition::Latino));
  drive.AddFile("C:\\A\\KelLauncher.INI", IniFor(kLatino.brokerHost));
  drive.AddFile("C:\\B\\KelLauncher.INI", IniFor(kInter.brokerHost));

  RecordedDetection detection(hive, drive, profiles);
  EXPECT_EQ(FailureOf([&] { detection.Run(); }), "Failed to set data for 'Location'");
  EXPECT_EQ(detection.events, std::vector<std::string>{"paint"});
  EXPECT_FALSE(hive.KeyExists(KeyOf(Edition::Internacional)));  // the later file is not examined
}

}  // namespace
