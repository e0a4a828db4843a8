// Registry files no launcher wrote: keys nested deeper than Windows allows, byte-order marks
// and UTF-16 exports. Each is read, or refused with the file and the line named and left as it
// is; none crashes the program.
#include <gtest/gtest.h>

#include <string>

#include "platform/posix/RegFileError.h"
#include "platform/posix/RegFileFixture.h"

namespace {

using namespace std::string_literals;

using RegFileHostile = RegFileFixture;

// The path of a key `depth` levels below HKEY_LOCAL_MACHINE.
std::string DeepPath(std::size_t depth) {
  std::string path = "a";
  // A path of n levels has n letters and n - 1 backslashes, so 2n - 1 characters: depth 3 gives
  // a\a\a. Reserving 2n spares a million-level path repeated growth.
  path.reserve(2 * depth);
  for (std::size_t level = 1; level < depth; ++level)
    path += "\\a";
  return path;
}

// The failure that opening a key of the file raises; empty when there is none.
std::string FailureOf(RegFileHive& hive, const std::string& path, bool create) {
  try {
    hive.OpenKey(RegistryRoot::LocalMachine, path, create);
  } catch (const RegistryFileError& failure) {
    return failure.Message();
  }
  // Nothing was thrown; a null key from OpenKey also ends here, so an empty answer does not prove
  // that the key opened.
  return "";
}

TEST_F(RegFileHostile, AKeyDeeperThanWindowsAllowsIsRefusedWithItsLine) {
  struct Case {
    std::size_t depth;
    bool read;
  };
  // 512 is the deepest key read and 513 the first refused; a million levels could exhaust the
  // stack of a reader that recursed once per level.
  for (const Case c : {Case{512, true}, Case{513, false}, Case{1'000'000, false}}) {
    SCOPED_TRACE(std::to_string(c.depth) + " levels");
    const std::string text = "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\" + DeepPath(c.depth) +
                             "]\r\n\"Deep\"=\"yes\"\r\n\r\n";
    WriteFile(text);
    auto hive = FreshHive();
    // The key asked for is a shallow one, so the depth failure comes from reading the file, not
    // from this path.
    const std::string failure = FailureOf(*hive, "Software\\Kelvora", true);
    if (c.read) {
      EXPECT_EQ(failure, "");
      EXPECT_EQ(Get(*hive, DeepPath(c.depth), "Deep"), (RegistryValue{RegType::Sz, "yes\0"s}));
      // Written back whole, and read again.
      EXPECT_EQ(Get(*FreshHive(), DeepPath(c.depth), "Deep"),
                (RegistryValue{RegType::Sz, "yes\0"s}));
    } else {
      EXPECT_EQ(failure, "Registry file '" + File().string() +
                             "', line 3: a key nested deeper than 512 levels, more than "
                             "Windows allows");
      EXPECT_EQ(FileText(), text);
    }
  }
}

TEST_F(RegFileHostile, NoKeyDeeperThanWindowsAllowsIsMade) {
  auto hive = FreshHive();
  EXPECT_NE(hive->OpenKey(RegistryRoot::LocalMachine, DeepPath(512), true), nullptr);
  EXPECT_EQ(hive->OpenKey(RegistryRoot::LocalMachine, DeepPath(513), true), nullptr);
  EXPECT_EQ(hive->WriteValues(RegistryRoot::LocalMachine, DeepPath(513), true,
                              {{"Deep", {RegType::Sz, "no\0"s}}}),
            std::optional<std::size_t>(0));
  EXPECT_EQ(Get(*FreshHive(), DeepPath(512), "Deep"), std::nullopt);
  // At the limit itself a whole write is stored, and read back from the file.
  EXPECT_EQ(hive->WriteValues(RegistryRoot::LocalMachine, DeepPath(512), true,
                              {{"Whole", {RegType::Sz, "yes\0"s}}}),
            std::nullopt);
  EXPECT_EQ(Get(*FreshHive(), DeepPath(512), "Whole"), (RegistryValue{RegType::Sz, "yes\0"s}));
}

TEST_F(RegFileHostile, AUtf8ByteOrderMarkIsReadAsIfAbsentAndNotWrittenBack) {
  WriteFile(
      "\xEF\xBB\xBFREGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Kelvora]\r\n"
      "\"Location\"=\"C:\\\\Juegos\\\\\"\r\n");
  auto hive = FreshHive();
  EXPECT_EQ(Get(*hive, "Software\\Kelvora", "Location"),
            (RegistryValue{RegType::Sz, "C:\\Juegos\\\0"s}));
  ASSERT_TRUE(Put(*hive, "Software\\Kelvora", "IP", {RegType::Sz, "broker\0"s}));
  // rfind from position 0 can match only at the start; a mark kept by the write above would push
  // the header to offset 3 and give npos.
  EXPECT_EQ(FileText().rfind("REGEDIT4\r\n", 0), 0u);
  EXPECT_EQ(Get(*FreshHive(), "Software\\Kelvora", "Location"),
            (RegistryValue{RegType::Sz, "C:\\Juegos\\\0"s}));
}

TEST_F(RegFileHostile, AUtf16FileIsRefusedWithWhatToDo) {
  // Widens ASCII only, by a zero byte beside each character: R becomes 52 00, or 00 52 when
  // big-endian.
  const auto utf16 = [](std::string_view text, bool bigEndian) {
    std::string out;
    for (char c : text)
      out += bigEndian ? "\0"s + c : std::string(1, c) + '\0';
    return out;
  };
  const std::string exported = "Windows Registry Editor Version 5.00\r\n\r\n";
  // A mark in either byte order, no mark at all, and the REGEDIT4 header, which does not save a
  // file stored as UTF-16.
  const std::string cases[] = {
      "\xFF\xFE"s + utf16(exported, false),
      "\xFE\xFF"s + utf16(exported, true),
      utf16(exported, false),
      "\xFF\xFE"s + utf16("REGEDIT4\r\n", false),
  };
  for (const std::string& text : cases) {
    WriteFile(text);
    EXPECT_EQ(FailureOf(*FreshHive(), "Software", true),
              "Registry file '" + File().string() +
                  "', line 1: the file is UTF-16 (a version-5 export); save it as REGEDIT4");
    EXPECT_EQ(FileText(), text);
  }
}

}  // namespace
