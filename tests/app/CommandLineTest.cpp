// What the program makes of its command line, and the runs it asks for: one edition started
// without the choices, and the drive searched again.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "editions/memory/ClientIni.h"
#include "ui/UiFixture.h"

namespace {

// One command line and what it must parse to. The edition is compared just for StartMode::Edition,
// so the rows of other modes leave it at its default.
struct ParseCase {
  const char* name;
  std::vector<std::string> arguments;
  StartMode mode;
  Edition edition = Edition::Latino;
};

// GoogleTest finds this overload by argument lookup and prints the name of a failing case instead
// of the bytes of the struct.
void PrintTo(const ParseCase& c, std::ostream* out) {
  *out << c.name;
}

class ParsesCommandLine : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParsesCommandLine, AsItSays) {
  const StartRequest request = ParseCommandLine(GetParam().arguments);
  // The parser's own complaint is added to the failure text, so an unexpected refusal tells its
  // reason.
  EXPECT_EQ(request.mode, GetParam().mode) << request.problem;
  if (GetParam().mode == StartMode::Edition) {
    EXPECT_EQ(request.edition, GetParam().edition);
  }
  // A problem text and a refusal go together both ways: a refused line must explain itself, and an
  // accepted one must leave the text empty.
  EXPECT_EQ(request.problem.empty(), GetParam().mode != StartMode::Refused);
}

// The case names become parts of the test names, so they must be unique and hold no spaces or
// punctuation. Help beside another option is accepted, while two other modes together, or one
// option given twice, are refused.
INSTANTIATE_TEST_SUITE_P(
    Arguments, ParsesCommandLine,
    ::testing::Values(
        ParseCase{"None", {}, StartMode::Launcher}, ParseCase{"Help", {"--help"}, StartMode::Help},
        ParseCase{"HelpWinsOverAnOption", {"--edition", "latino", "--help"}, StartMode::Help},
        ParseCase{"Version", {"--version"}, StartMode::Version},
        ParseCase{"SearchAgain", {"--search-again"}, StartMode::SearchAgain},
        ParseCase{"EditionLatino", {"--edition", "latino"}, StartMode::Edition, Edition::Latino},
        ParseCase{"EditionAnyCase",
                  {"--edition", "INTERNACIONAL"},
                  StartMode::Edition,
                  Edition::Internacional},
        ParseCase{"EditionJoined", {"--edition=Latino"}, StartMode::Edition, Edition::Latino},
        ParseCase{"EditionMissing", {"--edition"}, StartMode::Refused},
        ParseCase{"EditionEmpty", {"--edition="}, StartMode::Refused},
        ParseCase{"EditionUnknown", {"--edition", "brasil"}, StartMode::Refused},
        // An edition's registry path is not its name.
        ParseCase{"EditionSuffix", {"--edition", "\\Latino"}, StartMode::Refused},
        ParseCase{"UnknownOption", {"--serch-again"}, StartMode::Refused},
        ParseCase{"OptionPrefix", {"--edit", "latino"}, StartMode::Refused},
        ParseCase{"Operand", {"latino"}, StartMode::Refused},
        ParseCase{"TwoModes", {"--search-again", "--edition", "latino"}, StartMode::Refused},
        ParseCase{"RepeatedOption", {"--version", "--version"}, StartMode::Refused}),
    [](const auto& param) { return std::string(param.param.name); });

class EditionRun : public UiTest {
 protected:
  // The request is built by hand, so the tests of the run do not depend on the parsing tested
  // above.
  static StartRequest EditionRequest(Edition edition) {
    StartRequest request;
    request.mode = StartMode::Edition;
    request.edition = edition;
    return request;
  }
};

TEST_F(EditionRun, RecordedEditionStartsWithoutAWindowAtTheClientsVersion) {
  BothEditionsInstalled();
  // The client has updated itself since the editions were recorded.
  keys.PutActiveKey(ProfileOf(Edition::Latino).buddyHost, 432);
  // No step is queued for the window before this call: the run has to finish by itself.
  EXPECT_EQ(RunDuarelle(machine, EditionRequest(Edition::Latino)), ExitCode::Success);
  EXPECT_EQ(programs.Started(),
            std::vector<std::string>{"\"" + kLatinoFolder + "KelLauncher.exe\""});
  EXPECT_EQ(keys.hive.Value(ActiveKeyPath, "Location"),
            keys.hive.Value(EditionKeys::KeyOf(Edition::Latino), "Location"));
  // Brought up to the client's version first, as a start of the launcher does, not put back.
  EXPECT_EQ(keys.hive.Value(ActiveKeyPath, "Version"),
            keys.hive.Value(EditionKeys::KeyOf(Edition::Latino), "Version"));
  // The version is stored as four bytes, lowest first: 432 is 1 * 256 + 176, which gives B0 01 00
  // 00. The explicit length 4 keeps the two zero bytes, at which a plain C string would end.
  EXPECT_EQ(keys.hive.Value(ActiveKeyPath, "Version")->data, std::string("\xB0\x01\0\0", 4));
  // A recorded edition needs no drive search, so the detection must not have run.
  EXPECT_FALSE(DetectionDone);
  EXPECT_TRUE(host.MessageBoxes().empty());
  EXPECT_TRUE(host.Windows().empty());
}

TEST_F(EditionRun, FailureIsShownInTheErrorBoxAndEndsTheRun) {
  // No client key: the game itself is not installed.
  keys.PutEditionKey(Edition::Latino, kLatinoFolder, 427);
  // The requested edition is recorded, so the run gets as far as making it current and fails
  // there, at the first value to be written.
  keys.PutEditionKey(Edition::Internacional, kInterFolder, 400);
  EXPECT_EQ(RunDuarelle(machine, EditionRequest(Edition::Internacional)), ExitCode::Failure);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Duarelle|stop|Failed to set data for 'Location'"});
  EXPECT_TRUE(programs.Started().empty());
}

TEST_F(EditionRun, UnrecordedEditionIsLookedForWithTheWindowShowingThenStarted) {
  keys.PutActiveKey(ProfileOf(Edition::Internacional).buddyHost, 400);
  // The installation is on the drive and the client's key is present, but no edition key is
  // written here; the detection has to make it before the edition can start.
  PutClientIni(files, kInterFolder, Edition::Internacional);
  EXPECT_EQ(RunDuarelle(machine, EditionRequest(Edition::Internacional)), ExitCode::Success);
  // The launcher was shown: its first activation ran the detection.
  EXPECT_TRUE(DetectionDone);
  EXPECT_EQ(programs.Started(),
            std::vector<std::string>{"\"" + kInterFolder + "KelLauncher.exe\""});
  // The raw data of a registry string includes its ending zero, so the expected text needs one
  // too.
  EXPECT_EQ(keys.hive.Value(EditionKeys::KeyOf(Edition::Internacional), "Location")->data,
            kInterFolder + '\0');
  EXPECT_TRUE(host.MessageBoxes().empty());
  EXPECT_TRUE(host.Windows().empty());
}

struct NotFoundCase {
  const char* name;
  std::vector<Edition> installed;
  std::vector<std::string> boxes;
  Edition client = Edition::Internacional;  // the edition the client's key names
};

void PrintTo(const NotFoundCase& c, std::ostream* out) {
  *out << c.name;
}

// UiTest already brings the GoogleTest fixture base, so the parameter comes in through
// WithParamInterface; TestWithParam would add that base a second time.
class EditionNotFound : public EditionRun, public ::testing::WithParamInterface<NotFoundCase> {};

TEST_P(EditionNotFound, IsSaidOnceAndEndsTheRun) {
  keys.PutActiveKey(ProfileOf(GetParam().client).buddyHost, 400);
  for (const Edition edition : GetParam().installed) {
    PutClientIni(files, edition == Edition::Latino ? kLatinoFolder : kInterFolder, edition);
  }
  EXPECT_EQ(RunDuarelle(machine, EditionRequest(Edition::Latino)), ExitCode::NotInstalled);
  EXPECT_EQ(Boxes(), GetParam().boxes);
  EXPECT_TRUE(programs.Started().empty());
  EXPECT_TRUE(host.Windows().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Drive, EditionNotFound,
    ::testing::Values(
        NotFoundCase{"NothingInstalled",
                     {},
                     {"Duarelle|none|Error: No se Encontro ninguna version de Skarrow WC"}},
        NotFoundCase{"OnlyTheOther",
                     {Edition::Internacional},
                     {"Duarelle|none|Error: No se Encontro Skarrow WC Latino"}},
        // The client's key names the edition asked for: its version cannot be looked at.
        NotFoundCase{"OnlyTheOtherWhileTheClientNamesIt",
                     {Edition::Internacional},
                     {"Duarelle|none|Error: No se Encontro Skarrow WC Latino"},
                     Edition::Latino}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(EditionRun, FailedDetectionIsShownAndEndsTheRun) {
  keys.PutActiveKey(ProfileOf(Edition::Latino).buddyHost, 427);
  PutClientIni(files, kLatinoFolder, Edition::Latino);
  // The search itself succeeds here; it is the recording of its result that is refused. The run
  // must therefore end with Failure and not with NotInstalled.
  keys.hive.RefuseCreate(EditionKeys::KeyOf(Edition::Latino));
  EXPECT_EQ(RunDuarelle(machine, EditionRequest(Edition::Latino)), ExitCode::Failure);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"Duarelle|stop|Failed to set data for 'Location'"});
  EXPECT_TRUE(programs.Started().empty());
  EXPECT_TRUE(host.Windows().empty());
}

struct DamagedCase {
  const char* name;
  Edition damaged;
  void (*damage)(MemoryHive& hive, const std::string& key);
};

void PrintTo(const DamagedCase& c, std::ostream* out) {
  *out << c.name;
}

class EditionWithADamagedKey : public EditionRun,
                               public ::testing::WithParamInterface<DamagedCase> {};

// A damaged or partial key is searched for and mended as a plain start does, then the edition
// starts: the run is not locked out by a key an earlier crash or an edit left short.
TEST_P(EditionWithADamagedKey, IsSearchedForMendedAndStarted) {
  BothEditionsInstalled();
  PutClientIni(files, kLatinoFolder, Edition::Latino);
  PutClientIni(files, kInterFolder, Edition::Internacional);
  const std::string key = EditionKeys::KeyOf(GetParam().damaged);
  GetParam().damage(keys.hive, key);
  EXPECT_EQ(RunDuarelle(machine, EditionRequest(Edition::Latino)), ExitCode::Success);
  EXPECT_TRUE(DetectionDone) << "the window's detection searched";
  EXPECT_EQ(programs.Started(),
            std::vector<std::string>{"\"" + kLatinoFolder + "KelLauncher.exe\""});
  EXPECT_EQ(keys.hive.ValueNames(key).size(), 8u);
  EXPECT_EQ(keys.hive.Value(key, "Location")->type, RegType::Sz);
  EXPECT_EQ(keys.hive.Value(key, "Version")->type, RegType::Dword);
  EXPECT_TRUE(host.MessageBoxes().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Keys, EditionWithADamagedKey,
    ::testing::Values(DamagedCase{"AskedWithoutVersion", Edition::Latino,
                                  [](MemoryHive& hive, const std::string& key) {
                                    hive.RemoveValue(key, "Version");
                                  }},
                      DamagedCase{"AskedWithAnIntegerLocation", Edition::Latino,
                                  [](MemoryHive& hive, const std::string& key) {
                                    hive.PutInteger(key, "Location", 1);
                                  }},
                      DamagedCase{"OtherWithoutBuddyIP", Edition::Internacional,
                                  [](MemoryHive& hive, const std::string& key) {
                                    hive.RemoveValue(key, "BuddyIP");
                                  }}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(EditionRun, SearchAgainRecordsAMovedInstallationAndKeepsTheEditionNotFound) {
  BothEditionsInstalled();
  const std::string moved = "C:\\Otros\\Skarrow Latino\\";
  // Latino's client file is put in a folder other than the recorded one, so a run that trusted the
  // old record would start the wrong path.
  PutClientIni(files, moved, Edition::Latino);
  StartRequest request;
  request.mode = StartMode::SearchAgain;
  // The step is queued now and runs inside RunDuarelle, once the launcher is up. Its click starts
  // the edition and so lets the run return.
  Then([this] {
    EXPECT_TRUE(Launcher->SKLatino->Visible());
    // The edition that this search did not find is not offered, although its key is still
    // recorded.
    EXPECT_FALSE(Launcher->SKInter->Visible());
    EXPECT_FALSE(Launcher->Versiones->Visible());
    Click(Launcher, Launcher->SKLatino);
  });
  EXPECT_EQ(RunDuarelle(machine, request), ExitCode::Success);
  EXPECT_EQ(keys.hive.Value(EditionKeys::KeyOf(Edition::Latino), "Location")->data, moved + '\0');
  // Not being found must not erase or change a record: the old folder is still there after the
  // search.
  EXPECT_EQ(keys.hive.Value(EditionKeys::KeyOf(Edition::Internacional), "Location")->data,
            kInterFolder + '\0');
  EXPECT_EQ(programs.Started(), std::vector<std::string>{"\"" + moved + "KelLauncher.exe\""});
}

}  // namespace
