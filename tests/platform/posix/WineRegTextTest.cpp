#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/posix/RegFileError.h"
#include "platform/posix/WineRegText.h"

using namespace std::string_literals;

namespace {

std::string Utf16(std::u16string_view text, bool terminated = true) {
  std::string data;
  for (char16_t unit : text) {
    data += static_cast<char>(unit & 0xFF);
    data += static_cast<char>(unit >> 8);
  }
  if (terminated)
    data += "\0\0"s;
  return data;
}

// Lines as Wine 8 wrote them into a scratch prefix's system.reg (`wine reg add ... /reg:32`),
// and the values they hold: the writer must give these lines back exactly.
struct WineLine {
  const char* line;
  WineRegValue value;
};

const std::vector<WineLine>& MeasuredLines() {
  static const std::vector<WineLine> lines = {
      {"\"Location\"=\"C:\\\\Juegos\\\\Skarrow\"\n",
       {u"Location", 1, Utf16(u"C:\\Juegos\\Skarrow")}},
      {"\"D\"=dword:000001b0\n", {u"D", 4, "\xb0\x01\0\0"s}},
      {"\"E\"=str(2):\"%WINDIR%\\\\x\"\n", {u"E", 2, Utf16(u"%WINDIR%\\x")}},
      {"\"M\"=str(7):\"a\\0b\\0\"\n", {u"M", 7, Utf16(u"a\0b\0"s)}},
      // A character past ASCII is written in hex; four digits where a hex digit follows it.
      {"\"Na\\xe9\"=\"\\x00e91 \\xfc\\\"q\\\\x\"\n",
       {u"Na\u00e9", 1, Utf16(u"\u00e91 \u00fc\"q\\x")}},
      {"\"B\"=hex:00,11,22,33,44,55,66,77,88,99,aa,bb,cc,dd,ee,ff,00,11,22,33,44,55,66,\\\n"
       "  77,88,99,aa,bb,cc,dd,ee,ff,00,11,22,33\n",
       {u"B", 3,
        "\x00\x11\x22\x33\x44\x55\x66\x77\x88\x99\xaa\xbb\xcc\xdd\xee\xff"
        "\x00\x11\x22\x33\x44\x55\x66\x77\x88\x99\xaa\xbb\xcc\xdd\xee\xff"
        "\x00\x11\x22\x33"s}},
      {"@=\"chm.file\"\n", {u"", 1, Utf16(u"chm.file")}},
      {"\"SymbolicLinkValue\"=hex(6):5c,00,52,00\n", {u"SymbolicLinkValue", 6, "\\\0R\0"s}},
  };
  return lines;
}

std::string Header(const char* arch = "win64") {
  return "WINE REGISTRY Version 2\n;; All keys relative to REGISTRY\\\\Machine\n\n#arch="s + arch +
         "\n";
}

struct Read {
  std::vector<WineKeyPath> keys;
  std::vector<WineRegValue> values;
  std::vector<std::pair<std::size_t, std::size_t>> ranges;
};

// Reads `text` fed in pieces of `piece` bytes, every key in full.
Read ReadAll(std::string_view text, std::size_t piece = 1 << 20, bool full = true) {
  Read read;
  WineRegEvents events;
  events.key = [&](const WineKeyPath& path, std::size_t, std::size_t) {
    read.keys.push_back(path);
    return full;
  };
  events.value = [&](WineRegValue value, std::size_t begin, std::size_t end) {
    read.values.push_back(std::move(value));
    read.ranges.emplace_back(begin, end);
  };
  WineRegReader reader("system.reg", events);
  for (std::size_t at = 0; at < text.size(); at += piece)
    reader.Feed(text.substr(at, piece));
  reader.Finish();
  return read;
}

TEST(WineRegText, TheWriterGivesBackTheLinesWineWrites) {
  for (const WineLine& line : MeasuredLines()) {
    SCOPED_TRACE(line.line);
    EXPECT_EQ(WineRegValueLines(line.value), line.line);
  }
}

TEST(WineRegText, TheReaderReadsEveryLineWineWritesWhereverTheTextIsCut) {
  std::string text = Header() +
                     "\n[Software\\\\Wow6432Node\\\\Kelvora\\\\SkarrowWC] 1798950800\n"
                     "#time=1dd9b3b8fc53524\n";
  for (const WineLine& line : MeasuredLines())
    text += line.line;
  for (std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{1} << 20}) {
    SCOPED_TRACE("fed " + std::to_string(piece) + " bytes at a time");
    const Read read = ReadAll(text, piece);
    ASSERT_EQ(read.keys.size(), 1u);
    EXPECT_EQ(read.keys[0], (WineKeyPath{u"Software", u"Wow6432Node", u"Kelvora", u"SkarrowWC"}));
    ASSERT_EQ(read.values.size(), MeasuredLines().size());
    for (std::size_t i = 0; i < read.values.size(); ++i) {
      EXPECT_EQ(read.values[i], MeasuredLines()[i].value) << MeasuredLines()[i].line;
      const auto [begin, end] = read.ranges[i];
      EXPECT_EQ(text.substr(begin, end - begin), MeasuredLines()[i].line);
    }
  }
}

TEST(WineRegText, TheReaderTakesEveryEscapeAndCrlf) {
  struct Case {
    const char* data;
    std::u16string text;
  };
  const std::vector<Case> cases = {
      {R"("\x41\x0042")", u"AB"},    // up to four hex digits, as many as there are
      {R"("\x00e91")", u"\u00e91"},  // four taken, the next digit is text
      {R"("\101\60\0")", u"A0\0"s},  // octal, up to three digits
      {R"("\a\b\e\f\n\r\t\v")", u"\a\b\x1b\f\n\r\t\v"},
      {R"("\\\"\q")", u"\\\"q"},  // a backslash before anything else gives it
      {"\"caf\xc3\xa9 \xf0\x9f\x8e\xae\"", u"caf\u00e9 \U0001F3AE"},  // UTF-8 as it is
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.data);
    const std::string line = "\"v\"="s + c.data;
    EXPECT_EQ(ParseWineValueLine(line, "test").data, Utf16(c.text));
    // What the writer makes of it reads back the same.
    const WineRegValue value{u"v", 1, Utf16(c.text)};
    std::string written = WineRegValueLines(value);
    written.pop_back();
    EXPECT_EQ(ParseWineValueLine(written, "test"), value) << written;
  }
  const std::string crlf =
      "WINE REGISTRY Version 2\r\n#arch=win32\r\n\r\n[A\\\\B] 1\r\n"
      "\"h\"=hex:01,\\\r\n  02\r\n\"s\"=\"x\"\r\n";
  const Read read = ReadAll(crlf);
  ASSERT_EQ(read.values.size(), 2u);
  EXPECT_EQ(read.values[0].data, "\x01\x02"s);
  EXPECT_EQ(read.values[1].data, Utf16(u"x"));
}

TEST(WineRegText, TextsItCannotReadAreRefusedWithTheirLine) {
  struct Case {
    std::string text;
    const char* line;
  };
  const std::string key = "\n[Software\\\\X] 1\n";
  const std::vector<Case> cases = {
      {"", "line 1"},
      {"REGEDIT4\n", "line 1"},
      {"WINE REGISTRY Version 1\n#arch=win64\n", "line 1"},
      {"WINE REGISTRY Version 2\n\n[A] 1\n", "line 3"},  // a key before #arch
      {"WINE REGISTRY Version 2\n", "line 1"},           // no #arch at all
      {"WINE REGISTRY Version 2\n#arch=arm64\n", "line 2"},
      {Header() + "\n[Software\\\\X 1\n", "line 6"},  // no ']'
      {Header() + key + "\"v\"=dwrd:1\n", "line 7"},
      {Header() + key + "\"v\"=dword:1g\n", "line 7"},
      {Header() + key + "\"v\"=hex:0g\n", "line 7"},
      {Header() + key + "\"v\"=hex:01,,02\n", "line 7"},
      {Header() + key + "\"v\"=\"open\n", "line 7"},
      {Header() + key + "\"v\"=\"a\" b\n", "line 7"},
      {Header() + key + "\"v\"=str(2:\"a\"\n", "line 7"},
      {Header() + key + "\"v\"=\"\\x\"\n", "line 7"},
      {Header() + key + "\"v\"\n", "line 7"},
      {Header() + key + "\"v\"=\"ok\"\ngarbage\n", "line 8"},
      {Header() + key + "\"v\"=\"bad \xff\"\n", "line 7"},  // not UTF-8
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      ReadAll(c.text);
      ADD_FAILURE() << "read";
    } catch (const RegistryFileError& refused) {
      EXPECT_NE(std::string(refused.what()).find(std::string("system.reg, ") + c.line),
                std::string::npos)
          << refused.what();
    }
  }
}

TEST(WineRegText, AKeyNotReadInFullHasItsUnreadableLinesPassedOver) {
  const std::string text =
      Header() + "\n[Other] 1\ngarbage\n\"v\"=dwrd:1\n\n[Mine] 2\n\"w\"=\"x\"\n";
  const Read read = ReadAll(text, 1 << 20, false);
  EXPECT_EQ(read.keys, (std::vector<WineKeyPath>{{u"Other"}, {u"Mine"}}));
  EXPECT_TRUE(read.values.empty());
}

TEST(WineRegText, KeyLinesAreStampedAsWineStampsThem) {
  // Measured: a key written at 1798950800 s (and 842 474 hundreds of ns) by Wine 8.
  EXPECT_EQ(
      WineRegKeyLines({u"Software", u"Wow6432Node", u"Kelvora", u"SkarrowWC"}, 1798950800, 8424740),
      "[Software\\\\Wow6432Node\\\\Kelvora\\\\SkarrowWC] 1798950800\n"
      "#time=1dd9b3b8fc53524\n");
  // Brackets in a name are escaped, and read back.
  const std::string lines = WineRegKeyLines({u"a]b", u"c\u00e9"}, 1);
  const std::string name = lines.substr(1, lines.find("] ") - 1);
  EXPECT_EQ(ParseWineKeyName(name, "test"), (WineKeyPath{u"a]b", u"c\u00e9"}));
}

TEST(WineRegText, NamesCompareAndSortAsWineKeepsThem) {
  EXPECT_TRUE(SameWineName(u"SkarrowWC", u"SKARROWwc"));
  EXPECT_FALSE(SameWineName(u"SkarrowWC", u"SkarrowW"));
  EXPECT_TRUE(WineNameBefore(u"B", u"location"));
  EXPECT_TRUE(WineNameBefore(u"Kel", u"kelvora"));
  EXPECT_FALSE(WineNameBefore(u"M", u"m"));
}

}  // namespace
