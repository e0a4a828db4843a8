// The registry accessor's behaviour, the same on every registry backend.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "RegistryFailure.h"
#include "conformance/RegistryBackend.h"
#include "platform/api/Registry.h"

namespace {

using namespace std::string_literals;

// Checks TRegistry on whichever hive the fixture makes. The accessor keeps state, so a test sets
// the root, opens a key and only then reads or writes below it; Opened does all three steps'
// groundwork at once. Put and Stored go round the accessor to the hive itself, which lets tests
// plant odd types and check the exact bytes written. FailureOf gives the text of an expected
// failure to compare.
TEST_P(RegistryConformance, RootDefaultsToCurrentUser) {
  TRegistry registry(*hive);
  // Asked before any SetRootKey. The other tests change the root to the local machine, because Put
  // and Stored work there.
  EXPECT_EQ(registry.RootKey(), HKEY_CURRENT_USER);
}

TEST_P(RegistryConformance, OpenWithoutCreateNeedsTheKeyAndCreateMakesParents) {
  TRegistry registry(*hive);
  registry.SetRootKey(HKEY_LOCAL_MACHINE);
  const std::string child = base + "\\Parent\\Child";
  EXPECT_FALSE(registry.OpenKey(child, false));
  // The refused open must not leave a half-opened key as the current one.
  EXPECT_FALSE(registry.HasCurrentKey());
  EXPECT_TRUE(registry.OpenKey(child, true));
  // Without this the next path would count from Child, since a path with no leading backslash is
  // relative to the current key.
  registry.CloseKey();
  // Parent was never asked for by itself; it is there only because creating Child made it.
  EXPECT_TRUE(registry.OpenKey(base + "\\Parent", false));
  registry.CloseKey();
  EXPECT_TRUE(registry.OpenKey(child, false));
}

TEST_P(RegistryConformance, PathsCountFromTheCurrentKeyUnlessTheyStartWithABackslash) {
  TRegistry registry(*hive);
  registry.SetRootKey(HKEY_LOCAL_MACHINE);
  ASSERT_TRUE(registry.OpenKey(base + "\\A", true));
  ASSERT_TRUE(registry.OpenKey("B", true));  // below A
  EXPECT_EQ(registry.CurrentPath(), base + "\\A\\B");
  // Depth goes into A\B alone, so the reads below tell which of the two keys is current.
  registry.WriteInteger("Depth", 2);
  ASSERT_TRUE(registry.OpenKey("\\" + base + "\\A", false));  // from the root again
  EXPECT_EQ(registry.CurrentPath(), base + "\\A");
  // Now in A, where Depth does not exist. A missing integer throws, since no number could stand
  // for "absent".
  EXPECT_THROW(registry.ReadInteger("Depth"), ERegistryException);
  ASSERT_TRUE(registry.OpenKey("B", false));
  EXPECT_EQ(registry.ReadInteger("Depth"), 2);
}

TEST_P(RegistryConformance, AFailedOpenLeavesTheAccessorAsItWas) {
  TRegistry registry = Opened();
  registry.WriteString("Kept", "still here");
  // The name is relative, so it is looked for below base, which must stay open when the search
  // fails.
  EXPECT_FALSE(registry.OpenKey("Missing", false));
  EXPECT_EQ(registry.CurrentPath(), base);
  EXPECT_EQ(registry.ReadString("Kept"), "still here");
}

TEST_P(RegistryConformance, ReadStringTakesTextTypesUpToTheFirstNul) {
  struct Case {
    const char* name;
    std::uint32_t type;
    std::string data;
    std::string expected;
  };
  // The s suffix keeps the NULs in the data. Text may lack its terminator, and whatever follows
  // the first NUL is dropped: "ab\0cd\0" reads as "ab". Expandable text comes back with %WINDIR%
  // unexpanded. A value of no bytes reads as empty even when its type is a number.
  const Case cases[] = {
      {"Plain", RegType::Sz, "text\0"s, "text"},
      {"Unterminated", RegType::Sz, "text"s, "text"},
      {"EmbeddedNul", RegType::Sz, "ab\0cd\0"s, "ab"},
      {"Expandable", RegType::ExpandSz, "%WINDIR%\\x\0"s, "%WINDIR%\\x"},
      {"EmptyText", RegType::Sz, "\0"s, ""},
      {"NoBytesAtAll", RegType::Sz, ""s, ""},
      {"NoBytesOfOtherType", RegType::Dword, ""s, ""},
      {"HighBytes", RegType::Sz, "A\xF1o\xE9\0"s, "A\xF1o\xE9"},
  };
  for (const Case& c : cases)
    Put(c.name, c.type, c.data);
  TRegistry registry = Opened();
  for (const Case& c : cases)
    EXPECT_EQ(registry.ReadString(c.name), c.expected) << c.name;
  // A missing text is empty and no failure, unlike a missing integer.
  EXPECT_EQ(registry.ReadString("Missing"), "");
}

// Both values hold bytes, so the type counts here, unlike for the empty Dword above.
TEST_P(RegistryConformance, ReadStringOfAnotherTypeFails) {
  Put("IP", RegType::Dword, "\x01\x02\x03\x04"s);
  Put("Blob", RegType::Binary, "abc"s);
  TRegistry registry = Opened();
  EXPECT_EQ(FailureOf([&] { registry.ReadString("IP"); }), "Invalid data type for 'IP'");
  EXPECT_EQ(FailureOf([&] { registry.ReadString("Blob"); }), "Invalid data type for 'Blob'");
}

TEST_P(RegistryConformance, ReadIntegerChecksTheSizeBeforeTheType) {
  struct Case {
    const char* name;
    std::uint32_t type;
    std::string data;
    std::string error;  // empty when the read succeeds
    std::int32_t expected;
  };
  // More than four bytes fail as "Failed to get data" whatever the type; only what fits is judged
  // by type. "427\0" is four bytes and fails on its type, "4270\0" is five and fails on its size.
  // Bytes are little-endian: AB 01 is 171 + 256 = 427. A short Dword is filled up with zeros, so
  // 10 02 gives 0x0210.
  const Case cases[] = {
      {"Dword", RegType::Dword, "\xAB\x01\x00\x00"s, "", 427},
      {"AllOnes", RegType::Dword, "\xFF\xFF\xFF\xFF"s, "", -1},
      {"Short", RegType::Dword, "\x10\x02"s, "", 0x0210},
      {"ShortText", RegType::Sz, "427\0"s, "Invalid data type for 'ShortText'", 0},
      {"LongText", RegType::Sz, "4270\0"s, "Failed to get data for 'LongText'", 0},
      {"LongDword", RegType::Dword, "\x01\0\0\0\0\0\0\0"s, "Failed to get data for 'LongDword'", 0},
      {"Quad", RegType::Qword, "\x01\0\0\0\0\0\0\0"s, "Failed to get data for 'Quad'", 0},
      {"SmallBlob", RegType::Binary, "\x01\x02\x03\x04"s, "Invalid data type for 'SmallBlob'", 0},
  };
  for (const Case& c : cases)
    Put(c.name, c.type, c.data);
  TRegistry registry = Opened();
  for (const Case& c : cases) {
    if (c.error.empty()) {
      EXPECT_EQ(registry.ReadInteger(c.name), c.expected) << c.name;
    } else {
      EXPECT_EQ(FailureOf([&] { registry.ReadInteger(c.name); }), c.error);
    }
  }
  // Never stored, so it fails with the same words as a value that is too long.
  EXPECT_EQ(FailureOf([&] { registry.ReadInteger("Version"); }),
            "Failed to get data for 'Version'");
}

TEST_P(RegistryConformance, WithoutAnOpenKeyReadsAreEmptyOrFailAndWritesFail) {
  TRegistry registry(*hive);
  registry.SetRootKey(HKEY_LOCAL_MACHINE);
  EXPECT_EQ(registry.ReadString("Location"), "");
  EXPECT_EQ(FailureOf([&] { registry.ReadInteger("Version"); }),
            "Failed to get data for 'Version'");
  EXPECT_EQ(FailureOf([&] { registry.WriteString("Location", "x"); }),
            "Failed to set data for 'Location'");
  EXPECT_EQ(FailureOf([&] { registry.WriteInteger("Version", 1); }),
            "Failed to set data for 'Version'");
}

TEST_P(RegistryConformance, WritesReplaceTypeAndData) {
  // Each name first holds the other type, so a write that kept the old type would show.
  Put("Version", RegType::Sz, "old\0"s);
  Put("Location", RegType::Dword, "\x05\0\0\0"s);
  {
    TRegistry registry = Opened();
    registry.WriteInteger("Version", -2);
    registry.WriteString("Location", "C:\\Juegos\\Skarrow WC\\");
  }
  // Compared as stored bytes: -2 is FE FF FF FF in little-endian order. The text below is stored
  // with its closing NUL.
  EXPECT_EQ(Stored("Version"), (RegistryValue{RegType::Dword, "\xFE\xFF\xFF\xFF"s}));
  EXPECT_EQ(Stored("Location"), (RegistryValue{RegType::Sz, "C:\\Juegos\\Skarrow WC\\\0"s}));
}

TEST_P(RegistryConformance, NamesIgnoreLetterCase) {
  {
    TRegistry registry = Opened();
    registry.WriteString("BuddyIP", "first");
    registry.WriteString("BUDDYIP", "second");
  }
  TRegistry registry(*hive);
  registry.SetRootKey(HKEY_LOCAL_MACHINE);
  std::string upper = base;
  // The cast matters because toupper is undefined for negative values, which a plain char above
  // 127 can have.
  for (char& c : upper)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  ASSERT_TRUE(registry.OpenKey(upper, false));
  // "second" shows that the two spellings wrote one value; the key path was found in capitals too.
  EXPECT_EQ(registry.ReadString("buddyip"), "second");
}

TEST_P(RegistryConformance, ReleasingTheAccessorKeepsWhatWasWritten) {
  {
    TRegistry registry = Opened();
    registry.WriteInteger("Version", 431);
  }
  // The first accessor is gone by now, so the number can only come from the hive.
  TRegistry again = Opened();
  EXPECT_EQ(again.ReadInteger("Version"), 431);
}

TEST_P(RegistryConformance, WriteValuesStoresTheSetWholeOrNothing) {
  // The order counts: the failure below names the first value, Location.
  const std::vector<NamedValue> values{{"Location", TextData("C:\\Juegos\\")},
                                       {"IP", TextData("broker")},
                                       {"Version", IntegerData(427)}};
  TRegistry registry(*hive);
  registry.SetRootKey(HKEY_LOCAL_MACHINE);
  // A missing key without create: refused on the first value, and nothing is made.
  try {
    registry.WriteValues(base, false, values);
    ADD_FAILURE() << "no failure";
  } catch (const ERegistryException& failure) {
    EXPECT_EQ(failure.Message(), "Failed to set data for 'Location'");
  }
  // Opened without create, so success would mean the refused write had made the key.
  EXPECT_FALSE(registry.OpenKey(base, false));

  // With create: the key and the key above it are made; other values stay; the current key
  // stays current, and a relative path counts from it.
  registry.WriteValues(base + "\\Edition", true, values);
  Put("Other", RegType::Sz, "kept\0"s);
  ASSERT_TRUE(registry.OpenKey(base, false));
  registry.WriteValues("Edition", false, {{"IP", TextData("other broker")}});
  // An empty path means the current key itself. This Version lands in base, while the one in
  // Edition stays 427, as the last line checks.
  registry.WriteValues("", false, {{"Version", IntegerData(-1)}});
  EXPECT_EQ(registry.CurrentPath(), base);
  EXPECT_EQ(registry.ReadInteger("Version"), -1);
  EXPECT_EQ(registry.ReadString("Other"), "kept");
  ASSERT_TRUE(registry.OpenKey("Edition", false));
  EXPECT_EQ(registry.ReadString("Location"), "C:\\Juegos\\");
  EXPECT_EQ(registry.ReadString("IP"), "other broker");
  EXPECT_EQ(registry.ReadInteger("Version"), 427);
}

}  // namespace

namespace {

TEST_P(RegistryConformance, ReadValuesGivesTheNamedValuesInOrderAndNothingForAMissingKey) {
  Put("IP", RegType::Sz, "broker\0"s);
  Put("Version", RegType::Dword, "\xab\x01\0\0"s);
  const std::optional<RegistryHive::ValueSet> read =
      hive->ReadValues(RegistryRoot::LocalMachine, base, {"version", "Missing", "IP"});
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, (RegistryHive::ValueSet{RegistryValue{RegType::Dword, "\xab\x01\0\0"s},
                                           std::nullopt, RegistryValue{RegType::Sz, "broker\0"s}}));
  EXPECT_FALSE(hive->ReadValues(RegistryRoot::LocalMachine, base + "\\Missing", {"IP"}));

  TRegistry registry = Opened();
  EXPECT_EQ(registry.ReadValues({"IP"}), (RegistryHive::ValueSet{TextData("broker")}));
  registry.CloseKey();
  EXPECT_EQ(registry.ReadValues({"IP", "Version"}), RegistryHive::ValueSet(2));
}

}  // namespace
