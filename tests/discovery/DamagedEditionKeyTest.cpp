// Edition keys that lack a value an import writes, or hold one of another type, as a crash
// during an import or an edit leaves them: the next start searches again and offers every
// edition that is sound.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "discovery/EditionDetection.h"
#include "doubles/RecordedDetection.h"
#include "editions/EditionFixture.h"
#include "editions/EditionKey.h"
#include "platform/memory/MemoryFileSystem.h"
#include "platform/rules/FileProfileReader.h"

namespace {

const char* const kLatinoFolder = "C:\\Juegos\\Latino\\";
const char* const kInterFolder = "C:\\Juegos\\Inter\\";

std::string FolderOf(Edition edition) {
  return edition == Edition::Latino ? kLatinoFolder : kInterFolder;
}

class DamagedEditionKey : public testing::Test, protected EditionFixture {
 protected:
  static void AddFile(MemoryFileSystem& drive, Edition edition) {
    drive.AddFile(FolderOf(edition) + "KelLauncher.INI",
                  "[KelLauncher]\r\nIp=" + std::string(ProfileOf(edition).brokerHost) + "\r\n");
  }
  // Runs detection; the failure it raised, if any, is the last event.
  std::vector<std::string> Detect(MemoryFileSystem& drive) {
    FileProfileReader profiles{drive};
    RecordedDetection detection(hive, drive, profiles);
    try {
      detection.Run();
    } catch (const ERegistryException& failure) {
      detection.events.push_back("failure " + failure.Message());
    }
    return detection.events;
  }
  std::string Location(Edition edition) {
    const auto value = hive.Value(KeyOf(edition), "Location");
    return value ? value->data.substr(0, value->data.find('\0')) : "";
  }
  // Whether the key holds every value as an import writes it.
  bool Whole(Edition edition) {
    for (const EditionKeyValue& expected : EditionKeyValues) {
      const auto value = hive.Value(KeyOf(edition), expected.name);
      if (!value || value->type != expected.type)
        return false;
    }
    return VersionOf(KeyOf(edition)).has_value();
  }
};

struct Damage {
  const char* what;
  std::function<void(MemoryHive&, const std::string& key)> apply;
};

const Damage kDamages[] = {
    {"Version missing", [](MemoryHive& h, const std::string& k) { h.RemoveValue(k, "Version"); }},
    {"Version a text", [](MemoryHive& h, const std::string& k) { h.PutString(k, "Version", "4"); }},
    {"Version of 8 bytes",
     [](MemoryHive& h, const std::string& k) {
       h.PutValue(k, "Version", {RegType::Dword, std::string(8, '\x01')});
     }},
    {"Url_Signup missing",
     [](MemoryHive& h, const std::string& k) { h.RemoveValue(k, "Url_Signup"); }},
    {"BuddyIP missing", [](MemoryHive& h, const std::string& k) { h.RemoveValue(k, "BuddyIP"); }},
    {"IP an integer", [](MemoryHive& h, const std::string& k) { h.PutInteger(k, "IP", 7); }},
    {"Location binary",
     [](MemoryHive& h, const std::string& k) {
       h.PutValue(k, "Location", {RegType::Binary, "C"});
     }},
    {"Location empty", [](MemoryHive& h, const std::string& k) { h.PutString(k, "Location", ""); }},
    {"Location relative",
     [](MemoryHive& h, const std::string& k) { h.PutString(k, "Location", "Juegos\\Latino\\"); }},
    {"Location on the current drive",
     [](MemoryHive& h, const std::string& k) { h.PutString(k, "Location", "\\Juegos\\"); }},
    {"no values at all",
     [](MemoryHive& h, const std::string& k) {
       h.RemoveKey(k);
       h.CreateKey(k);
     }},
};

// Both keys were there, one damaged, the client's edition either one: the damaged edition is
// imported again from its file, and both are offered.
TEST_F(DamagedEditionKey, IsImportedAgainFromItsFileAndBothEditionsAreOffered) {
  for (const Damage& damage : kDamages) {
    for (const Edition damaged : AllEditions) {
      for (const Edition current : AllEditions) {
        SCOPED_TRACE(std::string(damage.what) + " in " +
                     std::string(ProfileOf(damaged).subkeyName) + ", client on " +
                     std::string(ProfileOf(current).subkeyName));
        hive = MemoryHive();
        MemoryFileSystem drive;
        PutEditionKey(Edition::Latino, "C:\\Antes\\Latino\\", 427);
        PutEditionKey(Edition::Internacional, "C:\\Antes\\Inter\\", 400);
        PutActiveKey(ProfileOf(current).buddyHost, 300);
        damage.apply(hive, KeyOf(damaged));
        AddFile(drive, Edition::Latino);
        AddFile(drive, Edition::Internacional);

        EXPECT_EQ(Detect(drive),
                  (std::vector<std::string>{"paint", "show Latino", "show Internacional"}));
        EXPECT_TRUE(Whole(damaged));
        EXPECT_EQ(Location(damaged), FolderOf(damaged));
        const Edition other = damaged == Edition::Latino ? Edition::Internacional : Edition::Latino;
        EXPECT_EQ(Location(other),
                  other == Edition::Latino ? "C:\\Antes\\Latino\\" : "C:\\Antes\\Inter\\");
      }
    }
  }
}

// Keys that hold every value in a form that reads the same are sound: nothing is searched, both
// editions are offered from their keys as they are.
TEST_F(DamagedEditionKey, KeysSoundInAnotherFormAreKeptAndNothingIsSearched) {
  const Damage kSoundForms[] = {
      {"every text expandable",
       [](MemoryHive& h, const std::string& k) {
         for (const EditionKeyValue& value : EditionKeyValues) {
           if (value.type == RegType::Sz) {
             std::string text = h.Value(k, value.name)->data;
             h.PutValue(k, value.name, {RegType::ExpandSz, text});
           }
         }
       }},
      {"Version of 2 bytes",
       [](MemoryHive& h, const std::string& k) {
         h.PutValue(k, "Version", {RegType::Dword, std::string("\xAB\x01", 2)});
       }},
      {"Location on another drive",
       [](MemoryHive& h, const std::string& k) { h.PutString(k, "Location", "D:\\Juegos\\"); }},
      {"Location on a share",
       [](MemoryHive& h, const std::string& k) {
         h.PutString(k, "Location", "\\\\server\\Juegos\\");
       }},
  };
  for (const Damage& form : kSoundForms) {
    for (const Edition edition : AllEditions) {
      SCOPED_TRACE(std::string(form.what) + " in " + std::string(ProfileOf(edition).subkeyName));
      hive = MemoryHive();
      MemoryFileSystem drive;
      PutEditionKey(Edition::Latino, "C:\\Antes\\Latino\\", 427);
      PutEditionKey(Edition::Internacional, "C:\\Antes\\Inter\\", 400);
      PutActiveKey(ProfileOf(Edition::Latino).buddyHost, 300);
      form.apply(hive, KeyOf(edition));
      AddFile(drive, Edition::Latino);
      AddFile(drive, Edition::Internacional);

      EXPECT_EQ(Detect(drive), (std::vector<std::string>{"show Latino", "show Internacional"}));
      EXPECT_TRUE(hive.WriteLog().empty());
    }
  }
}

// The client's edition has a key a first run's imports left without Version, the other
// edition no key yet: the other edition is imported and offered whatever the file order; the
// version check that the damaged key fails is reported once the sound editions are offered,
// and an import of the client's edition mends it before it needs reporting.
TEST_F(DamagedEditionKey, OfTheClientsEditionDoesNotKeepTheOtherFromBeingOffered) {
  struct Case {
    const char* what;
    std::vector<Edition> files;
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {"the other edition's file first",
       {Edition::Internacional, Edition::Latino},
       {"paint", "show Internacional", "show Latino"}},
      {"the client's edition's file first",
       {Edition::Latino, Edition::Internacional},
       {"paint", "show Latino", "show Internacional"}},
      {"only the other edition's file",
       {Edition::Internacional},
       {"paint", "show Internacional", "failure Failed to get data for 'Version'"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    hive = MemoryHive();
    MemoryFileSystem drive;
    PutEditionKey(Edition::Latino, "C:\\Antes\\Latino\\", 427);
    hive.RemoveValue(KeyOf(Edition::Latino), "IP");
    hive.RemoveValue(KeyOf(Edition::Latino), "BuddyIP");
    hive.RemoveValue(KeyOf(Edition::Latino), "Version");
    PutActiveKey(ProfileOf(Edition::Latino).buddyHost, 431);
    for (const Edition edition : c.files)
      AddFile(drive, edition);

    EXPECT_EQ(Detect(drive), c.events);
    EXPECT_TRUE(Whole(Edition::Internacional));
    const bool latinoFound = c.files.size() == 2;
    EXPECT_EQ(Whole(Edition::Latino), latinoFound);
    if (latinoFound) {
      EXPECT_EQ(VersionOf(KeyOf(Edition::Latino)), 431);  // raised to the client's
    }
  }
}

// The client's edition had a damaged key and the client's own Version cannot be read: once the
// key is imported again the version check still fails, and that failure ends detection at once.
TEST_F(DamagedEditionKey, AVersionCheckThatStillFailsAfterTheReimportIsReported) {
  struct Case {
    const char* what;
    std::vector<Edition> files;
    std::vector<std::string> events;
  };
  const Case cases[] = {
      {"the other edition's file first",
       {Edition::Internacional, Edition::Latino},
       {"paint", "show Internacional", "failure Invalid data type for 'Version'"}},
      {"the client's edition's file first",
       {Edition::Latino, Edition::Internacional},
       {"paint", "failure Invalid data type for 'Version'"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    hive = MemoryHive();
    MemoryFileSystem drive;
    PutEditionKey(Edition::Latino, "C:\\Antes\\Latino\\", 427);
    hive.RemoveValue(KeyOf(Edition::Latino), "Version");
    PutActiveKey(ProfileOf(Edition::Latino).buddyHost, 431);
    hive.PutString(ActiveKeyPath, "Version", "431");
    for (const Edition edition : c.files)
      AddFile(drive, edition);

    EXPECT_EQ(Detect(drive), c.events);
    EXPECT_TRUE(Whole(Edition::Latino));  // imported again before the check failed
  }
}

// A missing key of the client's edition, found after another edition's file, is imported before
// the version check reads it; where its file is not found at all, the check stops detection, as
// it always has.
TEST_F(DamagedEditionKey, AMissingKeyOfTheClientsEditionStopsDetectionOnlyWhereItIsNotFound) {
  MemoryFileSystem drive;
  PutActiveKey(ProfileOf(Edition::Internacional).buddyHost, 400);
  AddFile(drive, Edition::Latino);
  EXPECT_EQ(Detect(drive),
            (std::vector<std::string>{"paint", "failure Failed to get data for 'Version'"}));
  hive = MemoryHive();
  PutActiveKey(ProfileOf(Edition::Internacional).buddyHost, 400);
  AddFile(drive, Edition::Internacional);
  EXPECT_EQ(Detect(drive),
            (std::vector<std::string>{"paint", "show Latino", "show Internacional"}));
}

}  // namespace
