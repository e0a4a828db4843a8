// What the registry file holds and how it reads a file written by someone else.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/api/Registry.h"
#include "platform/posix/RegFileError.h"
#include "platform/posix/RegFileFixture.h"

namespace {

using namespace std::string_literals;

using RegFileFormat = RegFileFixture;

// All cases are written through one hive and read back through a second one that has read nothing
// yet, so a match shows that the bytes went through the file and not through the first hive's
// memory.
TEST_F(RegFileFormat, EveryValueComesBackByteForByteFromTheFile) {
  struct Case {
    std::string name;
    RegistryValue value;
  };
  std::string wide;
  // Since 7 shares no factor with 256, the first 256 rounds give each byte value exactly once, and
  // the other 44 start the sequence again. At i = 37, for example, 259 is cut down to 3.
  for (int i = 0; i < 300; ++i)
    wide += static_cast<char>(i * 7);
  // The s suffix keeps the zeros inside a literal: "ab\0cd\0"s has six bytes, where a plain
  // literal turned into a string would stop after "ab". The two- and eight-byte dwords are here
  // because their length has to come back too. The literal with \xF1 is split because the escape
  // would otherwise take the following "ad" as more hex digits.
  const std::vector<Case> cases = {
      {"Text", {RegType::Sz, "hello world\0"s}},
      {"TextWithoutNul", {RegType::Sz, "abc"s}},
      {"EmbeddedNul", {RegType::Sz, "ab\0cd\0"s}},
      {"TwoNuls", {RegType::Sz, "ab\0\0"s}},
      {"LineBreaks", {RegType::Sz, "one\r\ntwo\rthree\nfour\0"s}},
      {"EmptyText", {RegType::Sz, "\0"s}},
      {"NoBytes", {RegType::Sz, ""s}},
      {"Expandable", {RegType::ExpandSz, "%WINDIR%\\x\0"s}},
      {"Dword", {RegType::Dword, "\xAB\x01\x00\x80"s}},
      {"ShortDword", {RegType::Dword, "\x10\x02"s}},
      {"LongDword", {RegType::Dword, "\x01\0\0\0\0\0\0\x02"s}},
      {"BigEndian", {RegType::DwordBigEndian, "\0\0\x01\xAB"s}},
      {"Binary", {RegType::Binary, "\0\xFF\x7F\x80\n\r\""s}},
      {"WideBinary", {RegType::Binary, wide}},
      {"EmptyBinary", {RegType::Binary, ""s}},
      {"Qword", {RegType::Qword, "\x01\x02\x03\x04\x05\x06\x07\x08"s}},
      {"Multi", {RegType::MultiSz, "one\0two\0\0"s}},
      {"Untyped", {RegType::None, "\x05"s}},
      {"OddType", {0x12345678u, "\x01"s}},
      {"", {RegType::Sz, "the default value\0"s}},
      {"Quote\"And\\Backslash", {RegType::Sz, "C:\\Juegos\\\"Skarrow\" WC\\\\\0"s}},
      {"Dise\xF1"
       "ado",
       {RegType::Sz, "A\xF1o \x80\x85\x9F\xA0\xFF\x01\t;[]=@\0"s}},
      {"Looks \"=hex:00 like data", {RegType::Sz, "\"=dword:00000001\0"s}},
  };
  // Quotes and brackets inside a key name test the section line, which is itself enclosed in
  // brackets: the first ] in it is not the one that ends the name.
  const std::string path = "Software\\Kelvora\\Round \"Trip\" [1]";
  {
    auto hive = FreshHive();
    for (const Case& c : cases)
      ASSERT_TRUE(Put(*hive, path, c.name, c.value)) << c.name;
  }
  auto hive = FreshHive();
  for (const Case& c : cases)
    EXPECT_EQ(Get(*hive, path, c.name), c.value) << c.name;
}

// The comparison covers the whole file, so it also fixes what was never put there directly: parent
// keys get sections of their own even without values, a blank line ends each section, and the
// values of a key stay in the order they were set.
TEST_F(RegFileFormat, FileIsWrittenAsTheRegistryEditorExportsIt) {
  {
    auto hive = FreshHive();
    // The final NUL of the data is not written, since the quoted form implies it. The backslash at
    // the end has to be doubled, or it would escape the closing quote.
    ASSERT_TRUE(Put(*hive, "Software\\Kelvora\\SkarWC\\Latino", "Location",
                    {RegType::Sz, "C:\\Juegos\\Skarrow \"WC\"\\\0"s}));
    // The data is little-endian, so AB 01 00 00 becomes the number 000001ab in the file.
    ASSERT_TRUE(Put(*hive, "Software\\Kelvora\\SkarWC\\Latino", "Version",
                    {RegType::Dword, "\xAB\x01\0\0"s}));
    // An empty name stands for the key's default value, which is written as @ without quotes.
    ASSERT_TRUE(Put(*hive, "Software\\Kelvora\\SkarWC\\Latino", "", {RegType::Sz, "x\0"s}));
    // Expandable text is written as bytes, and there the final NUL does count: "%A%" becomes
    // 25,41,25,00.
    ASSERT_TRUE(
        Put(*hive, "Software\\Kelvora\\SkarWC\\Latino", "Path", {RegType::ExpandSz, "%A%\0"s}));
    ASSERT_TRUE(Put(*hive, "Software\\Kelvora\\SkarrowWC", "Blob", {RegType::Binary, "\x01\xFE"s}));
    ASSERT_TRUE(Put(*hive, "Software\\Kelvora\\SkarrowWC", "Quad",
                    {RegType::Qword, "\x01\0\0\0\0\0\0\0"s}));
  }
  EXPECT_EQ(FileText(),
            "REGEDIT4\r\n"
            "\r\n"
            "[HKEY_LOCAL_MACHINE\\Software]\r\n"
            "\r\n"
            "[HKEY_LOCAL_MACHINE\\Software\\Kelvora]\r\n"
            "\r\n"
            "[HKEY_LOCAL_MACHINE\\Software\\Kelvora\\SkarWC]\r\n"
            "\r\n"
            "[HKEY_LOCAL_MACHINE\\Software\\Kelvora\\SkarWC\\Latino]\r\n"
            "\"Location\"=\"C:\\\\Juegos\\\\Skarrow \\\"WC\\\"\\\\\"\r\n"
            "\"Version\"=dword:000001ab\r\n"
            "@=\"x\"\r\n"
            "\"Path\"=hex(2):25,41,25,00\r\n"
            "\r\n"
            "[HKEY_LOCAL_MACHINE\\Software\\Kelvora\\SkarrowWC]\r\n"
            "\"Blob\"=hex:01,fe\r\n"
            "\"Quad\"=hex(b):01,00,00,00,00,00,00,00\r\n"
            "\r\n");
}

// A hundred bytes take 299 characters as comma-separated pairs, before the name and the type are
// added, so they cannot fit on fewer than four lines of 80.
TEST_F(RegFileFormat, LongHexDataIsWrappedWithinEightyColumns) {
  {
    auto hive = FreshHive();
    ASSERT_TRUE(Put(*hive, "Software", "Blob", {RegType::Binary, std::string(100, '\x5A')}));
  }
  const std::string text = FileText();
  std::size_t start = 0;
  int continued = 0;
  while (start < text.size()) {
    const std::size_t end = text.find("\r\n", start);
    // This has to stop the test. If a line had no CRLF, end + 2 would wrap around to 1 and the
    // loop would go over the text again without end.
    ASSERT_NE(end, std::string::npos);
    const std::string line = text.substr(start, end - start);
    EXPECT_LE(line.size(), 80u) << line;
    // The continuation backslash is part of the line measured above, so it has to fit within the
    // 80 columns as well.
    if (!line.empty() && line.back() == '\\')
      ++continued;
    start = end + 2;
  }
  EXPECT_GT(continued, 0);
}

// Comments go where they were: before their key's header, before a value, at the end; the
// keys above a section, which the launcher writes as sections of their own, come before them.
TEST_F(RegFileFormat, AWriteKeepsTheCommentLinesWhereTheyWere) {
  WriteFile(
      "REGEDIT4\r\n"
      "\r\n"
      "; Edited by hand: the game's settings\r\n"
      "[HKEY_LOCAL_MACHINE\\Software\\Kelvora\\SkarrowWC]\r\n"
      "\"Location\"=\"C:\\\\Juegos\\\\\"\r\n"
      "  ; the broker, as the installer set it\r\n"
      "\"IP\"=\"broker\"\r\n"
      "; the data\r\n"
      "\"Blob\"=hex:01,\\\r\n"
      "  02\r\n"
      "\r\n"
      ";; another program's\r\n"
      "[HKEY_LOCAL_MACHINE\\Software\\Otro]\r\n"
      "\"A\"=dword:00000001\r\n"
      "; the end\r\n");
  auto hive = FreshHive();
  ASSERT_TRUE(Put(*hive, "Software\\Kelvora\\SkarrowWC", "IP", {RegType::Sz, "new broker\0"s}));
  ASSERT_TRUE(Put(*hive, "Software\\Otro", "B", {RegType::Dword, "\x02\0\0\0"s}));
  EXPECT_EQ(FileText(),
            "REGEDIT4\r\n"
            "\r\n"
            "[HKEY_LOCAL_MACHINE\\Software]\r\n"
            "\r\n"
            "[HKEY_LOCAL_MACHINE\\Software\\Kelvora]\r\n"
            "\r\n"
            "; Edited by hand: the game's settings\r\n"
            "[HKEY_LOCAL_MACHINE\\Software\\Kelvora\\SkarrowWC]\r\n"
            "\"Location\"=\"C:\\\\Juegos\\\\\"\r\n"
            "  ; the broker, as the installer set it\r\n"
            "\"IP\"=\"new broker\"\r\n"
            "; the data\r\n"
            "\"Blob\"=hex:01,02\r\n"
            "\r\n"
            ";; another program's\r\n"
            "[HKEY_LOCAL_MACHINE\\Software\\Otro]\r\n"
            "\"A\"=dword:00000001\r\n"
            "\"B\"=dword:00000002\r\n"
            "\r\n"
            "; the end\r\n");
}

// The text differs on purpose from what the hive writes itself: a comment line, mixed case in
// roots, keys and DWORD, a short number, spaces around an equals sign, and hex data spread over
// three lines.
TEST_F(RegFileFormat, ReadsAFileWrittenByHandInRegistryEditorStyle) {
  const std::string body =
      "REGEDIT4\n"
      "\n"
      "; the client's own key\n"
      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Kelvora\\SkarrowWC]\n"
      "\"Location\"=\"C:\\\\Juegos\\\\Skarrow WC\\\\\"\n"
      "\"Version\"=DWORD:000001AF\n"
      "\"Short\"=dword:1f\n"
      "  \"Spaced\" = \"around the equals sign\"  \n"
      "\"Blob\"=hex:00,01,02,\\\n"
      "  03,04,\\\n"
      "  05\n"
      "\"Path\"=hex(2):25,57,49,4e,44,49,52,25,00\n"
      "@=\"default\"\n"
      "\"Version\"=dword:000001b0\n"
      "\n"
      "[hkey_local_machine\\Software\\Kelvora\\SkarrowWC\\Sub]\n"
      "\"Multi\"=hex(7):61,00,62,00,00\n";
  std::string crlf;
  for (char c : body) {
    // The second variant ends its lines in CRLF, which puts a \r between each continuation
    // backslash and its line feed. Both variants must read the same.
    if (c == '\n')
      crlf += '\r';
    crlf += c;
  }
  for (const std::string& text : {body, crlf}) {
    WriteFile(text);
    auto hive = FreshHive();
    // This spelling matches neither section header, so the lookups below succeed only if case is
    // ignored.
    const std::string key = "software\\KELVORA\\skarrowwc";
    EXPECT_EQ(Get(*hive, key, "location"),
              (RegistryValue{RegType::Sz, "C:\\Juegos\\Skarrow WC\\\0"s}));
    // A later line for the same name wins, as an import would leave it.
    EXPECT_EQ(Get(*hive, key, "Version"), (RegistryValue{RegType::Dword, "\xB0\x01\0\0"s}));
    // Fewer than eight digits still make a full four-byte value: 1f is read as 1F 00 00 00.
    EXPECT_EQ(Get(*hive, key, "Short"), (RegistryValue{RegType::Dword, "\x1F\0\0\0"s}));
    EXPECT_EQ(Get(*hive, key, "Spaced"), (RegistryValue{RegType::Sz, "around the equals sign\0"s}));
    EXPECT_EQ(Get(*hive, key, "Blob"), (RegistryValue{RegType::Binary, "\0\x01\x02\x03\x04\x05"s}));
    EXPECT_EQ(Get(*hive, key, "Path"), (RegistryValue{RegType::ExpandSz, "%WINDIR%\0"s}));
    EXPECT_EQ(Get(*hive, key, ""), (RegistryValue{RegType::Sz, "default\0"s}));
    EXPECT_EQ(Get(*hive, key + "\\sub", "Multi"), (RegistryValue{RegType::MultiSz, "a\0b\0\0"s}));
    // The parents of a section exist as keys even without sections of their own.
    EXPECT_NE(hive->OpenKey(RegistryRoot::LocalMachine, "Software\\Kelvora", false), nullptr);

    // The same file seen through TRegistry: the four bytes B0 01 00 00 come back as the integer
    // 0x1B0, and the string loses its final NUL while %WINDIR% stays unexpanded.
    TRegistry registry(*hive);
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    ASSERT_TRUE(registry.OpenKey(key, false));
    EXPECT_EQ(registry.ReadInteger("VERSION"), 0x1B0);
    EXPECT_EQ(registry.ReadString("Path"), "%WINDIR%");
  }
}

TEST_F(RegFileFormat, KeyNamesKeepTheCaseTheyWereMadeWith) {
  auto hive = FreshHive();
  ASSERT_TRUE(Put(*hive, "Software\\Kelvora", "Name", {RegType::Sz, "first\0"s}));
  // Only "New" is created here. Its parents are found under their first spelling, so the new
  // section must appear below Software\Kelvora.
  ASSERT_TRUE(Put(*hive, "SOFTWARE\\KELVORA\\New", "NAME", {RegType::Sz, "second\0"s}));
  // This replaces the data of "Name" but not its spelling, so the file must show "Name"="third".
  ASSERT_TRUE(Put(*hive, "software\\kelvora", "NAME", {RegType::Sz, "third\0"s}));
  const std::string text = FileText();
  EXPECT_NE(text.find("[HKEY_LOCAL_MACHINE\\Software\\Kelvora]\r\n\"Name\"=\"third\""),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("[HKEY_LOCAL_MACHINE\\Software\\Kelvora\\New]\r\n\"NAME\"=\"second\""),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("SOFTWARE"), std::string::npos) << text;
}

TEST_F(RegFileFormat, OnlyTheLocalMachineIsHeld) {
  auto hive = FreshHive();
  for (RegistryRoot root : {RegistryRoot::ClassesRoot, RegistryRoot::CurrentUser,
                            RegistryRoot::Users, RegistryRoot::CurrentConfig}) {
    // The other roots are refused even when creation is asked for, and the next line shows that
    // not even the root itself opens.
    EXPECT_EQ(hive->OpenKey(root, "Software\\X", true), nullptr);
    EXPECT_EQ(hive->OpenKey(root, "", false), nullptr);
  }
  // The refused creations must not leave a file behind either.
  EXPECT_FALSE(std::filesystem::exists(File()));
  // The root key opens without a file and without asking for creation, and a value can still be
  // set through it. That write is what creates the file.
  auto machine = hive->OpenKey(RegistryRoot::LocalMachine, "", false);
  ASSERT_NE(machine, nullptr);
  EXPECT_TRUE(machine->SetValue("AtTheTop", {RegType::Sz, "x\0"s}));
  EXPECT_NE(FileText().find("[HKEY_LOCAL_MACHINE]\r\n\"AtTheTop\"=\"x\""), std::string::npos);
}

TEST_F(RegFileFormat, NamesTheFileCannotCarryAreRefusedWithoutTouchingIt) {
  auto hive = FreshHive();
  ASSERT_TRUE(Put(*hive, "Software", "Kept", {RegType::Sz, "x\0"s}));
  const std::string before = FileText();
  // A line break in a name would split its line in the file. The s suffix matters for the last
  // name, which would otherwise be just "a".
  for (const std::string& bad : {"a\nb"s, "a\rb"s, "a\0b"s}) {
    EXPECT_EQ(hive->OpenKey(RegistryRoot::LocalMachine, "Software\\" + bad, true), nullptr);
    // The key "Software" already exists, so it is the value name that gets refused here, not the
    // key.
    EXPECT_FALSE(Put(*hive, "Software", bad, {RegType::Sz, "x\0"s}));
  }
  EXPECT_EQ(FileText(), before);
}

TEST_F(RegFileFormat, AMissingFileIsAnEmptyRegistry) {
  auto hive = FreshHive();
  EXPECT_EQ(hive->OpenKey(RegistryRoot::LocalMachine, "Software", false), nullptr);
  EXPECT_NE(hive->OpenKey(RegistryRoot::LocalMachine, "", false), nullptr);
  EXPECT_FALSE(std::filesystem::exists(File()));
  // An empty file counts as an empty registry, not as one with a wrong header. The hive is the one
  // used above, so it has to notice that a file has appeared since.
  WriteFile("");
  EXPECT_EQ(hive->OpenKey(RegistryRoot::LocalMachine, "Software", false), nullptr);
}

TEST_F(RegFileFormat, AFileThatCannotBeReadIsReportedWithItsLineAndLeftAlone) {
  struct Case {
    const char* what;
    std::string text;
    int line;
  };
  const std::string head = "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Kelvora]\r\n";
  const Case cases[] = {
      {"another header", "Windows Registry Editor Version 5.00\r\n\r\n", 1},
      {"value before any key", "REGEDIT4\r\n\r\n\"Version\"=dword:00000001\r\n", 3},
      {"unreadable line", head + "Version=1\r\n", 4},
      {"dword too long", head + "\"Version\"=dword:123456789\r\n", 4},
      {"dword not hex", head + "\"Version\"=dword:0000001g\r\n", 4},
      {"open quote", head + "\"Location\"=\"C:\\\\Juegos\r\n", 4},
      {"stray backslash", head + "\"Location\"=\"C:\\Juegos\"\r\n", 4},
      {"text after the quote", head + "\"Location\"=\"x\" y\r\n", 4},
      {"no equals sign", head + "\"Location\" \"x\"\r\n", 4},
      {"bad hex byte", head + "\"Blob\"=hex:01,2x\r\n", 4},
      {"hex byte too wide", head + "\"Blob\"=hex:012\r\n", 4},
      {"empty hex byte", head + "\"Blob\"=hex:01,,02\r\n", 4},
      {"bad hex type", head + "\"Blob\"=hex(z):01\r\n", 4},
      {"unknown data", head + "\"Blob\"=qword:01\r\n", 4},
      {"continued past the end", head + "\"Blob\"=hex:01,\\\r\n", 4},
      {"line after continuation", head + "\"Blob\"=hex:01,\\\r\n  02\r\nnonsense\r\n", 6},
      {"bad byte on a continued line", head + "\"Blob\"=hex:01,\\\r\n  02,0z\r\n", 4},
      {"other root", head + "\r\n[HKEY_CURRENT_USER\\Software]\r\n", 5},
      {"unclosed key", head + "[HKEY_LOCAL_MACHINE\\Software\r\n", 4},
      {"empty key name", head + "[HKEY_LOCAL_MACHINE\\Software\\\\X]\r\n", 4},
      {"key removal", head + "[-HKEY_LOCAL_MACHINE\\Software]\r\n", 4},
      {"value removal", head + "\"Location\"=-\r\n", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile(c.text);
    auto hive = FreshHive();
    const std::string expected = "'" + File().string() + "', line " + std::to_string(c.line) + ":";
    try {
      hive->OpenKey(RegistryRoot::LocalMachine, "Software\\Kelvora", false);
      ADD_FAILURE() << "no failure";
    } catch (const RegistryFileError& failure) {
      EXPECT_NE(failure.Message().find(expected), std::string::npos) << failure.Message();
    }
    EXPECT_THROW(hive->OpenKey(RegistryRoot::LocalMachine, "Software\\New", true),
                 RegistryFileError);
    EXPECT_EQ(FileText(), c.text);
  }
}

TEST_F(RegFileFormat, SomethingElseInTheFilesPlaceIsReportedWithoutWaitingAndLeftAlone) {
  struct Case {
    const char* what;
    // The ASSERT inside the pipe case returns from this function only, not from the test.
    std::function<void()> make;
  };
  const Case cases[] = {
      {"named pipe", [&] { ASSERT_EQ(::mkfifo(File().c_str(), 0600), 0); }},
      {"folder", [&] { std::filesystem::create_directory(File()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The second round needs the pipe of the first one gone before a folder can take its name.
    std::filesystem::remove_all(File());
    c.make();
    auto hive = FreshHive();
    testing::internal::CaptureStderr();
    EXPECT_THROW(hive->OpenKey(RegistryRoot::LocalMachine, "Software", false), RegistryFileError);
    EXPECT_THROW(hive->OpenKey(RegistryRoot::LocalMachine, "Software", true), RegistryFileError);
    testing::internal::GetCapturedStderr();
    // A write that renames a new file over this path would replace the pipe with a regular file;
    // this check would show it.
    EXPECT_FALSE(std::filesystem::is_regular_file(File()));
  }
}

TEST_F(RegFileFormat, AKeyBrokenAfterOpeningIsReportedOnWrite) {
  auto hive = FreshHive();
  auto key = hive->OpenKey(RegistryRoot::LocalMachine, "Software\\Kelvora", true);
  ASSERT_NE(key, nullptr);
  // The quote before x is never closed, which makes the file unreadable after the key was opened
  // successfully.
  const std::string broken = "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Kelvora]\r\n\"x\r\n";
  WriteFile(broken);
  // The write has to read the file again before it changes anything. It throws instead of
  // returning false, and the broken text stays as it was.
  EXPECT_THROW(key->SetValue("Version", {RegType::Dword, "\x01\0\0\0"s}), RegistryFileError);
  EXPECT_THROW(key->QueryValue("Version"), RegistryFileError);
  EXPECT_EQ(FileText(), broken);
}

}  // namespace
