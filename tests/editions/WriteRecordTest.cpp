// The record of a write in progress: what a next start finishes, and what it refuses to.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ClientValues.h"
#include "editions/EditionFixture.h"
#include "editions/EditionKey.h"
#include "editions/WriteRecord.h"

namespace {

using namespace std::string_literals;

class WriteRecordTest : public testing::Test, protected EditionFixture {
 protected:
  void SetUp() override {
    PutEditionKey(Edition::Latino, "C:\\L\\", 427);
    PutEditionKey(Edition::Internacional, "C:\\I\\", 400);
    for (const char* name : kClientValues)
      hive.PutValue(ActiveKeyPath, name, *hive.Value(KeyOf(Edition::Latino), name));
  }
  std::vector<NamedValue> CopiedOf(Edition edition) {
    std::vector<NamedValue> values;
    for (const char* name : kClientValues)
      values.push_back({name, *hive.Value(KeyOf(edition), name)});
    return values;
  }
  void PutRecord(const RegistryValue& record) {
    hive.PutValue(EditionsKeyPath, WriteRecordName, record);
  }
  std::optional<RegistryValue> Record() { return hive.Value(EditionsKeyPath, WriteRecordName); }
};

TEST_F(WriteRecordTest, ARecordOfTheProgramsOwnWriteIsFinishedAndEmptied) {
  const WriteRecord record{
      ActiveKeyPath, CopiedOf(Edition::Internacional), {{"Version", IntegerData(427)}}};
  ASSERT_TRUE(DecodeWriteRecord(EncodeWriteRecord(record)));
  EXPECT_EQ(DecodeWriteRecord(EncodeWriteRecord(record))->values.size(), record.values.size());
  PutRecord({RegType::Binary, EncodeWriteRecord(record)});

  FinishInterruptedWrite(hive);

  for (const char* name : kClientValues)
    EXPECT_EQ(hive.Value(ActiveKeyPath, name), hive.Value(KeyOf(Edition::Internacional), name))
        << name;
  EXPECT_EQ(Record(), (RegistryValue{RegType::Binary, ""}));
}

// The client's Version raised after the switch was whole is kept; one the key held before the
// switch (the other edition's) is not.
TEST_F(WriteRecordTest, AVersionRaisedAfterTheWriteIsKept) {
  struct Case {
    const char* what;
    std::int32_t before, now, after;
  };
  const Case cases[] = {
      {"raised since", 427, 405, 405},
      {"the other edition's, not yet written", 427, 427, 400},
      {"lower than the write's", 427, 300, 400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    hive = MemoryHive();
    SetUp();
    for (const NamedValue& value : CopiedOf(Edition::Internacional))
      hive.PutValue(ActiveKeyPath, value.name, value.value);
    hive.PutInteger(ActiveKeyPath, "Version", c.now);
    PutRecord({RegType::Binary, EncodeWriteRecord({ActiveKeyPath,
                                                   CopiedOf(Edition::Internacional),
                                                   {{"Version", IntegerData(c.before)}}})});
    FinishInterruptedWrite(hive);
    EXPECT_EQ(VersionOf(ActiveKeyPath), c.after);
  }
}

// A record that is not whole, or names a key or a value this program never writes that way, is
// emptied and nothing else is written: the launcher's key cannot be made to write elsewhere.
TEST_F(WriteRecordTest, AForeignOrBrokenRecordWritesNothingElse) {
  std::vector<NamedValue> withSignup = CopiedOf(Edition::Internacional);
  withSignup.push_back({"Url_Signup", TextData("x")});
  std::vector<NamedValue> versionAsText = CopiedOf(Edition::Internacional);
  versionAsText.back().value = TextData("400");
  const std::string whole =
      EncodeWriteRecord({ActiveKeyPath, CopiedOf(Edition::Internacional), {}});
  const struct {
    const char* what;
    RegistryValue record;
  } cases[] = {
      {"another key",
       {RegType::Binary, EncodeWriteRecord({"Software\\Microsoft\\Windows\\CurrentVersion\\Run",
                                            {{"Location", TextData("C:\\x.exe")}},
                                            {}})}},
      {"a value the client's key is not given",
       {RegType::Binary, EncodeWriteRecord({ActiveKeyPath, withSignup, {}})}},
      {"a value of another type",
       {RegType::Binary, EncodeWriteRecord({ActiveKeyPath, versionAsText, {}})}},
      {"cut short", {RegType::Binary, whole.substr(0, whole.size() - 1)}},
      {"one byte more", {RegType::Binary, whole + "x"}},
      {"another format", {RegType::Binary, "\x02" + whole.substr(1)}},
      {"a text", TextData(whole)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    hive = MemoryHive();
    SetUp();
    PutRecord(c.record);
    const std::size_t writes = hive.WriteLog().size();
    FinishInterruptedWrite(hive);
    EXPECT_EQ(hive.WriteLog().size(), writes + 1);  // the record emptied, nothing else
    EXPECT_EQ(Record(), (RegistryValue{RegType::Binary, ""}));
    EXPECT_EQ(hive.Value(ActiveKeyPath, "BuddyIP"), hive.Value(KeyOf(Edition::Latino), "BuddyIP"));
  }
}

}  // namespace
