#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>

#include "ClientValues.h"
#include "editions/EditionFixture.h"
#include "editions/VersionSync.h"

namespace {

const std::string kLatinoBuddy(ProfileOf(Edition::Latino).buddyHost);
const std::string kInterBuddy(ProfileOf(Edition::Internacional).buddyHost);

struct SyncCase {
  // Also becomes the test's name suffix, so it must be unique and made of letters, digits or
  // underscores.
  const char* what;
  std::optional<std::string> buddyIP;  // none: the active key has no BuddyIP
  std::int32_t activeVersion;
  std::int32_t latinoBefore, interBefore;
  std::int32_t latinoAfter, interAfter;
};

// Names the case, so that test listings do not show the case's raw bytes.
void PrintTo(const SyncCase& c, std::ostream* out) {
  *out << c.what;
}

class VersionSync : public testing::TestWithParam<SyncCase>, protected EditionFixture {};

TEST_P(VersionSync, RaisesOnlyTheNamedEditionAndNeverLowers) {
  const SyncCase& c = GetParam();
  PutEditionKey(Edition::Latino, "C:\\L\\", c.latinoBefore);
  PutEditionKey(Edition::Internacional, "C:\\I\\", c.interBefore);
  // Version and BuddyIP are put separately so that a case can leave BuddyIP out.
  hive.PutInteger(ActiveKeyPath, "Version", c.activeVersion);
  if (c.buddyIP)
    hive.PutString(ActiveKeyPath, "BuddyIP", *c.buddyIP);
  const std::size_t writesBefore = hive.WriteLog().size();

  SyncVersions(hive);

  EXPECT_EQ(VersionOf(KeyOf(Edition::Latino)), c.latinoAfter);
  EXPECT_EQ(VersionOf(KeyOf(Edition::Internacional)), c.interAfter);
  const bool raised = c.latinoAfter != c.latinoBefore || c.interAfter != c.interBefore;
  // At most one edition is raised per run, and an unchanged version is not rewritten: 431 over 427
  // is one write, 427 over 427 none.
  EXPECT_EQ(hive.WriteLog().size() - writesBefore, raised ? 1u : 0u);
}

std::string UpperCase(std::string text) {
  // The cast to unsigned char matters because toupper is undefined for negative values other than
  // EOF.
  for (char& ch : text)
    ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  return text;
}

// The numbers are the active version, then Latino and Internacional before, then both after.
// Versions compare as signed: -1 is stored as all ones and would beat 0 if read as unsigned, yet
// Latino stays at 0. Hosts match by exact case, so the upper-case host raises nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, VersionSync,
    testing::Values(SyncCase{"LatinoRaised", kLatinoBuddy, 431, 427, 400, 431, 400},
                    SyncCase{"InterRaised", kInterBuddy, 431, 427, 400, 427, 431},
                    SyncCase{"NeverLowered", kInterBuddy, 431, 427, 500, 427, 500},
                    SyncCase{"EqualLeftAlone", kLatinoBuddy, 427, 427, 400, 427, 400},
                    SyncCase{"AllOnesIsMinusOne", kLatinoBuddy, -1, 0, 400, 0, 400},
                    SyncCase{"BuddyInOtherCase", UpperCase(kLatinoBuddy), 431, 427, 400, 427, 400},
                    SyncCase{"BuddyUnknown", std::string("buddy.example"), 431, 427, 400, 427, 400},
                    SyncCase{"BuddyEmpty", std::string(), 431, 427, 400, 427, 400},
                    SyncCase{"BuddyMissing", std::nullopt, 431, 427, 400, 427, 400}),
    [](const auto& item) { return std::string(item.param.what); });

class VersionSyncFailures : public testing::Test, protected EditionFixture {};

TEST_F(VersionSyncFailures, WithoutAnActiveKeyNothingHappens) {
  PutEditionKey(Edition::Latino, "C:\\L\\", 427);
  EXPECT_EQ(FailureOf([&] { SyncVersions(hive); }), "(no failure)");
  EXPECT_TRUE(hive.WriteLog().empty());
  // Looking for the active key must not create it.
  EXPECT_FALSE(hive.KeyExists(ActiveKeyPath));
}

TEST_F(VersionSyncFailures, MissingVersionsFailBeforeAnythingIsWritten) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::string message;
  };
  const Case cases[] = {
      {"active key without Version",
       [&] { hive.PutString(ActiveKeyPath, "BuddyIP", kLatinoBuddy); },
       "Failed to get data for 'Version'"},
      {"named edition key missing", [&] { PutActiveKey(kInterBuddy, 431); },
       "Failed to get data for 'Version'"},
      {"named edition key without Version",
       [&] {
         // Names Internacional, whose key then gets a Location but no Version.
         PutActiveKey(kInterBuddy, 431);
         hive.PutString(KeyOf(Edition::Internacional), "Location", "C:\\I\\");
       },
       "Failed to get data for 'Version'"},
      {"active Version as text",
       [&] {
         PutActiveKey(kLatinoBuddy, 0);
         // The length 4 takes in the NUL, so the text is as long as a number and its type is what
         // fails.
         hive.PutValue(ActiveKeyPath, "Version", {RegType::Sz, std::string("431", 4)});
       },
       "Invalid data type for 'Version'"},
  };
  for (const Case& c : cases) {
    // Has to come before arrange, which writes into this same hive.
    hive = MemoryHive();
    PutEditionKey(Edition::Latino, "C:\\L\\", 427);
    c.arrange();
    EXPECT_EQ(FailureOf([&] { SyncVersions(hive); }), c.message) << c.what;
    // Expected empty even though the arrangement has just put values, so the log stands for writes
    // made by SyncVersions.
    EXPECT_TRUE(hive.WriteLog().empty()) << c.what;
    EXPECT_EQ(VersionOf(KeyOf(Edition::Latino)), 427) << c.what;
  }
}

// The client's key raises its edition's Version only where it is wholly that edition's: a key a
// switch left half made says nothing about either edition's version.
TEST_F(VersionSyncFailures, AClientKeyMixingTwoEditionsRaisesNothing) {
  struct Case {
    const char* what;
    std::vector<std::string> fromInter;  // the client's values taken from the Internacional key
    bool expandable;                     // the client's texts stored as REG_EXPAND_SZ
    std::int32_t latinoAfter, interAfter;
  };
  const Case cases[] = {
      {"wholly Latino's", {}, false, 432, 400},
      {"wholly Latino's, its texts expandable", {}, true, 432, 400},
      {"Internacional's BuddyIP beside Latino's others", {"BuddyIP"}, false, 427, 400},
      {"Internacional's Location and BuddyIP beside Latino's others",
       {"Location", "BuddyIP"},
       false,
       427,
       400},
      {"Internacional's Location beside Latino's others", {"Location"}, false, 427, 400},
      {"Latino's IP alone beside Internacional's others",
       {"Location", "BuddyIP", "Url_Fetch", "Url_ForgotPwd", "Url_Notice"},
       false,
       427,
       400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    hive = MemoryHive();
    PutEditionKey(Edition::Latino, "C:\\L\\", 427);
    PutEditionKey(Edition::Internacional, "C:\\I\\", 400);
    hive.PutValue(KeyOf(Edition::Internacional), "Url_Fetch",
                  {RegType::Sz, std::string("http://i/\0", 10)});
    for (const char* name : kClientValues) {
      const bool inter =
          std::find(c.fromInter.begin(), c.fromInter.end(), name) != c.fromInter.end();
      RegistryValue value =
          *hive.Value(KeyOf(inter ? Edition::Internacional : Edition::Latino), name);
      if (c.expandable && value.type == RegType::Sz)
        value.type = RegType::ExpandSz;
      hive.PutValue(ActiveKeyPath, name, value);
    }
    hive.PutInteger(ActiveKeyPath, "Version", 432);

    SyncVersions(hive);

    EXPECT_EQ(VersionOf(KeyOf(Edition::Latino)), c.latinoAfter);
    EXPECT_EQ(VersionOf(KeyOf(Edition::Internacional)), c.interAfter);
  }
}

}  // namespace
