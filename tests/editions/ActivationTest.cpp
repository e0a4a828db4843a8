#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "ClientValues.h"
#include "editions/Activation.h"
#include "editions/EditionFixture.h"
#include "platform/memory/RecordingStarter.h"

namespace {

using namespace std::string_literals;

class Activation : public testing::Test, protected EditionFixture {
 protected:
  void SetUp() override {
    PutEditionKey(Edition::Latino, "C:\\Juegos\\Skarrow WC Latino\\", 427);
    PutEditionKey(Edition::Internacional, "C:\\Program Files\\Skarrow Inter\\", 400);
    // Url_Signup and Language stand for values that activation has to leave alone; the first test
    // checks that both survive.
    hive.PutString(ActiveKeyPath, "Url_Signup", "client's own signup");
    hive.PutString(ActiveKeyPath, "Language", "es");
    PutActiveKey(ProfileOf(Edition::Internacional).buddyHost, 400);
  }

  // Snapshots names, types and data, so that comparing two maps shows an added, removed or altered
  // value, whatever the order of the names.
  std::map<std::string, std::optional<RegistryValue>> ActiveValues() {
    std::map<std::string, std::optional<RegistryValue>> values;
    for (const std::string& name : hive.ValueNames(ActiveKeyPath)) {
      values[name] = hive.Value(ActiveKeyPath, name);
    }
    return values;
  }

  RecordingStarter starter;
};

TEST_F(Activation, CopiesTheSevenClientValuesAndStartsTheQuotedLauncher) {
  LaunchEdition(hive, starter, Edition::Latino);

  const std::string latino = KeyOf(Edition::Latino);
  for (const char* name : kClientValues) {
    EXPECT_EQ(hive.Value(ActiveKeyPath, name), hive.Value(latino, name)) << name;
  }
  EXPECT_EQ(hive.Value(ActiveKeyPath, "Url_Signup")->data, "client's own signup\0"s);
  EXPECT_EQ(hive.Value(ActiveKeyPath, "Language")->data, "es\0"s);
  EXPECT_EQ(starter.Programs(),
            std::vector<std::string>{"C:\\Juegos\\Skarrow WC Latino\\KelLauncher.exe"});
  EXPECT_EQ(starter.Started(),
            std::vector<std::string>{"\"C:\\Juegos\\Skarrow WC Latino\\KelLauncher.exe\""});
  // In its own folder, the one recorded in Location, as its shortcut starts it.
  EXPECT_EQ(starter.Folders(), std::vector<std::string>{"C:\\Juegos\\Skarrow WC Latino\\"});
}

TEST_F(Activation, MissingTextsArriveEmptyAndExpandableTextsArriveAsPlainText) {
  const std::string inter = KeyOf(Edition::Internacional);
  // Zero bytes of data, without even a terminator; it must arrive as a single NUL, just like the
  // removed Url_ForgotPwd.
  hive.PutValue(inter, "IP", {RegType::Sz, ""s});
  hive.PutValue(inter, "Url_Notice", {RegType::ExpandSz, "%NOTICE%\\note.htm\0"s});
  hive.PutValue(inter, "Url_Fetch", {RegType::Sz, "http://a\0trailing"s});
  hive.RemoveValue(inter, "Url_ForgotPwd");

  ActivateEdition(hive, Edition::Internacional);

  EXPECT_EQ(hive.Value(ActiveKeyPath, "IP"), (RegistryValue{RegType::Sz, "\0"s}));
  EXPECT_EQ(hive.Value(ActiveKeyPath, "Url_ForgotPwd"), (RegistryValue{RegType::Sz, "\0"s}));
  EXPECT_EQ(hive.Value(ActiveKeyPath, "Url_Notice"),
            (RegistryValue{RegType::Sz, "%NOTICE%\\note.htm\0"s}));
  EXPECT_EQ(hive.Value(ActiveKeyPath, "Url_Fetch"), (RegistryValue{RegType::Sz, "http://a\0"s}));
}

TEST_F(Activation, AFailureWritesNothingAndStartsNothing) {
  struct Case {
    const char* what;
    std::function<void(MemoryHive&)> arrange;
    std::string message;
  };
  const std::string latino = KeyOf(Edition::Latino);
  const Case cases[] = {
      {"no active key", [](MemoryHive& h) { h.RemoveKey(ActiveKeyPath); },
       "Failed to set data for 'Location'"},
      {"no active key nor edition key",
       [&](MemoryHive& h) {
         // With both keys gone the message names the write to Location, which shows that the
         // active key is opened before the edition key's absence is noticed.
         h.RemoveKey(ActiveKeyPath);
         h.RemoveKey(latino);
       },
       "Failed to set data for 'Location'"},
      {"active key without full access", [](MemoryHive& h) { h.RefuseFullAccess(ActiveKeyPath); },
       "Failed to set data for 'Location'"},
      {"no edition key", [&](MemoryHive& h) { h.RemoveKey(latino); },
       "Failed to get data for 'Version'"},
      {"no Version", [&](MemoryHive& h) { h.RemoveValue(latino, "Version"); },
       "Failed to get data for 'Version'"},
      {"Version too long",
       [&](MemoryHive& h) {
         // Five bytes do not fit the four of a number, so reading fails before the type is looked
         // at. The next case has exactly four, "427" and its NUL, and gets as far as the type
         // check.
         h.PutValue(latino, "Version", {RegType::Sz, "4270\0"s});
       },
       "Failed to get data for 'Version'"},
      {"Version as short text",
       [&](MemoryHive& h) {
         h.PutValue(latino, "Version", {RegType::Sz, "427\0"s});
       },
       "Invalid data type for 'Version'"},
      {"IP as number", [&](MemoryHive& h) { h.PutInteger(latino, "IP", 7); },
       "Invalid data type for 'IP'"},
  };
  for (const Case& c : cases) {
    // SetUp is called again by hand on an empty hive, so that one case's removed keys or refused
    // access do not carry over to the next.
    hive = {};
    SetUp();
    c.arrange(hive);
    // Taken after arrange, so the case's own changes are not mistaken for writes by the
    // activation.
    const auto before = ActiveValues();
    RecordingStarter recorder;
    EXPECT_EQ(FailureOf([&] { LaunchEdition(hive, recorder, Edition::Latino); }), c.message)
        << c.what;
    EXPECT_EQ(ActiveValues(), before) << c.what;
    EXPECT_TRUE(recorder.Started().empty()) << c.what;
  }
}

// A folder that is not a full one on drive C:, or one without the client, is told as a start
// failure before anything is written: no program of the client's name is looked for elsewhere.
TEST_F(Activation, AFolderThatCannotHoldTheClientWritesNothingAndStartsNothing) {
  struct Case {
    const char* location;
    std::string message;
  };
  const std::string notOnC =
      "The folder recorded for this edition is not a full folder path on drive C:. Search again "
      "for the installed editions.";
  const Case cases[] = {
      {"", "Failed to start 'KelLauncher.exe': " + notOnC},
      {"Juegos\\Latino\\", "Failed to start 'Juegos\\Latino\\KelLauncher.exe': " + notOnC},
      {"\\Juegos\\", "Failed to start '\\Juegos\\KelLauncher.exe': " + notOnC},
      {"C:Juegos\\", "Failed to start 'C:Juegos\\KelLauncher.exe': " + notOnC},
      {"D:\\Juegos\\", "Failed to start 'D:\\Juegos\\KelLauncher.exe': " + notOnC},
      {"\\\\server\\share\\", "Failed to start '\\\\server\\share\\KelLauncher.exe': " + notOnC},
      {"C:\\Juegos", "Failed to start 'C:\\JuegosKelLauncher.exe': " + notOnC},
      {"C:\\Juegos\\a:b\\", "Failed to start 'C:\\Juegos\\a:b\\KelLauncher.exe': " + notOnC},
      {"C:\\Juegos\\\\", "Failed to start 'C:\\Juegos\\\\KelLauncher.exe': " + notOnC},
      {"C:\\Sin cliente\\", "Failed to start 'C:\\Sin cliente\\KelLauncher.exe': File not found."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.location);
    hive = {};
    SetUp();
    hive.PutString(KeyOf(Edition::Latino), "Location", c.location);
    const auto before = ActiveValues();
    RecordingStarter recorder;
    recorder.Remove("C:\\Sin cliente\\KelLauncher.exe");
    std::string message = "(no failure)";
    try {
      LaunchEdition(hive, recorder, Edition::Latino);
    } catch (const EProgramStartError& failure) {
      message = failure.Message();
    }
    EXPECT_EQ(message, c.message);
    EXPECT_EQ(ActiveValues(), before);
    EXPECT_TRUE(recorder.Started().empty());
  }
  // Drive C: in either letter case, as Windows takes it.
  hive.PutString(KeyOf(Edition::Latino), "Location", "c:\\Juegos\\");
  LaunchEdition(hive, starter, Edition::Latino);
  EXPECT_EQ(starter.Programs(), std::vector<std::string>{"c:\\Juegos\\KelLauncher.exe"});
}

TEST_F(Activation, AClientThatDoesNotStartIsReportedAfterTheActiveKeyIsWritten) {
  starter.RefuseStarts("File not found.");
  // Stays in place if nothing is thrown, so a start that wrongly succeeds fails the comparison
  // below.
  std::string message = "(no failure)";
  try {
    LaunchEdition(hive, starter, Edition::Internacional);
  } catch (const EProgramStartError& failure) {
    message = failure.Message();
  }
  EXPECT_EQ(message,
            "Failed to start 'C:\\Program Files\\Skarrow Inter\\KelLauncher.exe': File not found.");
  const std::string inter = KeyOf(Edition::Internacional);
  for (const char* name : kClientValues) {
    EXPECT_EQ(hive.Value(ActiveKeyPath, name), hive.Value(inter, name)) << name;
  }
}

}  // namespace
