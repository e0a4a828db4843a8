// INI reading, the same through every profile reader: the rules Windows reads files by.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "conformance/ProfileBackend.h"
#include "platform/IniFile.h"

namespace {

using namespace std::string_literals;

// The text as UTF-16 with a byte order mark; each single byte stands for the code point of the
// same value (true of ASCII and of Windows-1252 letters such as \xF1).
std::string Utf16(const std::string& text, bool bigEndian) {
  std::string bytes = bigEndian ? "\xFE\xFF"s : "\xFF\xFE"s;
  for (char c : text) {
    const char high = '\0';
    bytes += bigEndian ? high : c;
    bytes += bigEndian ? c : high;
  }
  return bytes;
}

const std::string kLong3000 =
    std::string(1000, 'a') + std::string(1000, 'b') + std::string(1000, 'c');
const std::string kHuge = std::string(5 * 1024 * 1024, 'z');

struct ReadCase {
  const char* name;
  std::string file;
  std::string section, key, defaultValue;
  std::string expected;
};

const std::vector<ReadCase>& ReadCases() {
  static const std::vector<ReadCase> cases = {
      {"NamesIgnoreCaseAndBlanksAreTrimmed", "[KelLauncher]\r\n  Ip = host.example \t \r\n",
       "kellauncher", "IP", "DEF", "host.example"},
      {"TheQueryIsTrimmedToo", "[KelLauncher]\r\nIp=host.example\r\n", " KelLauncher ", "  ip  ",
       "DEF", "host.example"},
      {"TheDosEndOfFileMarkIsABlank", "[KelLauncher]\r\nIp=host.example\x1A", "KelLauncher", "Ip",
       "DEF", "host.example"},
      {"VerticalTabsAndFormFeedsAreBlanks", "\v[s]\f\r\n\fk\v=\v v\f\r\n", "s", "k", "DEF", "v"},
      {"ControlCharactersAreNoBlanks", "[s]\r\nk=\x1Cv\xA0\r\n", "s", "k", "DEF", "\x1Cv\xA0"},
      {"InnerTabsStay", "[s]\r\nTab\t=\ttabbed\tvalue\t\r\n", "s", "Tab", "DEF", "tabbed\tvalue"},
      {"TheFirstEqualsSplits", "[s]\r\ninner = a = b\r\n", "s", "inner", "DEF", "a = b"},
      {"DoubleQuotesGo", "[s]\r\nDq=\"  quoted  \"  \r\n", "s", "Dq", "DEF", "  quoted  "},
      {"SingleQuotesGo", "[s]\r\nSq='single'\r\n", "s", "Sq", "DEF", "single"},
      {"OnlyOnePairOfQuotesGoes", "[s]\r\nDd=\"\"x\"\"\r\n", "s", "Dd", "DEF", "\"x\""},
      {"UnmatchedQuotesStay", "[s]\r\nMixed=\"abc'\r\n", "s", "Mixed", "DEF", "\"abc'"},
      {"AnOpeningQuoteAloneStays", "[s]\r\nOnlyOpen=\"abc\r\n", "s", "OnlyOpen", "DEF", "\"abc"},
      {"ALoneQuoteStays", "[s]\r\nLone=\"\r\n", "s", "Lone", "DEF", "\""},
      {"AnEmptyValueIsNotTheDefault", "[s]\r\nEmpty=\r\n", "s", "Empty", "DEF", ""},
      {"ABlankValueIsEmpty", "[s]\r\nBlank=   \t\r\n", "s", "Blank", "DEF", ""},
      {"TheDefaultLosesTrailingBlanks", "[s]\r\nother=1\r\n", "s", "absent", "x   ", "x"},
      {"ASemicolonNameCanBeRead", "[s]\r\n;Semi=c1\r\n", "s", ";Semi", "DEF", "c1"},
      {"AHashNameIsAName", "[s]\r\n#Hash=h1\r\n", "s", "#Hash", "DEF", "h1"},
      {"NoInlineComments", "[s]\r\nTrail=val ; not a comment\r\n", "s", "Trail", "DEF",
       "val ; not a comment"},
      {"ALineWithoutEqualsIsNoKey", "[s]\r\nNoEquals\r\n", "s", "NoEquals", "DEF", "DEF"},
      {"TheFirstOfTwoKeysWins", "[s]\r\nDup=first\r\nDUP=second\r\n", "s", "dup", "DEF", "first"},
      {"OnlyTheFirstOfTwoSectionsIsSearched", "[S]\r\na=1\r\n[T]\r\nx=1\r\n[s]\r\nb=2\r\n", "s",
       "b", "DEF", "DEF"},
      {"TheFirstOfTwoSectionsIsRead", "[S]\r\na=1\r\n[T]\r\nx=1\r\n[s]\r\nb=2\r\n", "s", "a", "DEF",
       "1"},
      {"ASectionNameIsTrimmed", "[ Spaced Section ]\r\nk=v\r\n", "Spaced Section", "k", "DEF", "v"},
      {"TextAfterTheClosingBracketIsIgnored", "[Tight]junk\r\nk=v\r\n", "Tight", "k", "DEF", "v"},
      {"AnUnclosedHeaderIsAKeyLine", "[s]\r\n [x=y\r\nk=v\r\n", "s", "[x", "DEF", "y"},
      {"AnUnclosedHeaderOpensNoSection", "[s]\r\n[t=1\r\nk=v\r\n", "s", "k", "DEF", "v"},
      {"KeysOfOtherSectionsAreNotSeen", "[A]\r\nk=1\r\n[B]\r\nj=2\r\n", "B", "k", "DEF", "DEF"},
      {"KeysBeforeAnySectionAreNotSeen", "k=1\r\n[B]\r\nj=2\r\n", "B", "k", "DEF", "DEF"},
      {"KeysBeforeAnySectionFormANamelessSection", "k=1\r\n[B]\r\nj=2\r\n", "", "k", "DEF", "1"},
      {"ANamelessHeaderIsASecondNamelessSection", "[]\r\ne=1\r\n", "", "e", "DEF", "DEF"},
      {"AnEmptyNameReadsTheNamelessEntry", "[s]\r\n=v\r\n", "s", "", "DEF", "v"},
      {"NonAsciiLettersKeepTheirCase", "[s]\r\nA\xF1o=1\r\n", "s", "A\xD1O", "DEF", "DEF"},
      {"LineFeedsEndLines", "[KelLauncher]\nIp=h\xF1\nX=1\n", "KelLauncher", "Ip", "DEF", "h\xF1"},
      {"CarriageReturnsEndLines", "[KelLauncher]\rIp=h\xF1\rX=1\r", "KelLauncher", "Ip", "DEF",
       "h\xF1"},
      {"TheLastLineNeedsNoLineEnd", "[KelLauncher]\r\nIp=h\xF1", "KelLauncher", "Ip", "DEF",
       "h\xF1"},
      {"Utf8WithAMarkIsDecoded", "\xEF\xBB\xBF[KelLauncher]\r\nIp=h\xC3\xB1\r\n", "KelLauncher",
       "Ip", "DEF", "h\xF1"},
      {"Utf8OutsideTheCodePage", "\xEF\xBB\xBF[s]\r\nk=\xE2\x82\xAC\xE6\x97\xA5\r\n", "s", "k",
       "DEF", "\x80?"},
      {"BrokenUtf8GivesAQuestionMarkPerBadPiece",
       "\xEF\xBB\xBF[s]\r\nk=\xC0\x80|\xE0\x80\x80|\xED\xA0\x80|\xF0\x9F\x98\x80|\xE2\x82\r\n", "s",
       "k", "DEF", "??|??|??|??|?"},
      {"Utf8WithoutAMarkIsTakenByteForByte", "[KelLauncher]\r\nIp=h\xC3\xB1\r\n", "KelLauncher",
       "Ip", "DEF", "h\xC3\xB1"},
      {"Utf16LittleEndianIsDecoded", Utf16("[KelLauncher]\r\nIp=h\xF1\r\n", false), "KelLauncher",
       "Ip", "DEF", "h\xF1"},
      {"Utf16BigEndianIsDecoded", Utf16("[KelLauncher]\r\nIp=h\xF1\r\n", true), "KelLauncher", "Ip",
       "DEF", "h\xF1"},
      {"QuotesAreLookedForBeforeANul", "[s]\r\nk=\"a\0b\"\r\nj=' a '\0b\r\n"s, "s", "k", "DEF",
       "\"a"},
      {"AKeyNameEndsAtANul", "[s]\r\nk\0x=v\r\n"s, "s", "k", "DEF", "v"},
      {"ASectionNameEndsAtANul", "[s\0x]\r\nk=v\r\n"s, "s", "k", "DEF", "v"},
      {"TheTextBeforeANulKeepsItsBlanks", "[s]\r\nk=a  \0  \r\n"s, "s", "k", "DEF", "a  "},
      {"AValueOf2047IsWhole", "[s]\r\nk=" + kLong3000.substr(0, 2047) + "\r\n", "s", "k", "DEF",
       kLong3000.substr(0, 2047)},
      {"AValueOf2048IsCut", "[s]\r\nk=" + kLong3000.substr(0, 2048) + "\r\n", "s", "k", "DEF",
       kLong3000.substr(0, 2047)},
      {"AValueOf3000IsCut", "[s]\r\nk=" + kLong3000 + "\r\n", "s", "k", "DEF",
       kLong3000.substr(0, 2047)},
      {"AQuotedValueOf2047IsWhole", "[s]\r\nk=\"" + kLong3000.substr(0, 2047) + "\"\r\n", "s", "k",
       "DEF", kLong3000.substr(0, 2047)},
      {"AQuotedValueOf3000IsCut", "[s]\r\nk=\"" + kLong3000 + "\"\r\n", "s", "k", "DEF",
       kLong3000.substr(0, 2047)},
      {"ALongDefaultIsCut", "[s]\r\n", "s", "k", kLong3000, kLong3000.substr(0, 2047)},
      {"AnEmptyFileGivesTheDefault", "", "s", "k", "DEF", "DEF"},
      {"BinaryBytesGiveTheDefault", "\x01\x02\0\xFF\x80[\x90=\0=]\x7F\xC3"s, "s", "k", "DEF",
       "DEF"},
      {"ASectionAfterBinaryBytesIsRead", "\x01\xFE\x90garbage=\x81\r\n[s]\r\nk=v\r\n"s, "s", "k",
       "DEF", "v"},
      {"AHugeLineBeforeTheSection", kHuge + "\r\n[s]\r\nk=v\r\n", "s", "k", "DEF", "v"},
      {"AHugeValueIsCut", "[s]\r\nk=" + kHuge + "\r\n", "s", "k", "DEF", kHuge.substr(0, 2047)},
      {"AHugeKeyNameIsPassedOver", "[s]\r\n" + kHuge + "=x\r\nk=v\r\n", "s", "k", "DEF", "v"},
      {"HugeBlanksAroundAValue",
       "[s]\r\nk=" + std::string(3000000, ' ') + "v" + std::string(3000000, '\t') + "\r\n", "s",
       "k", "DEF", "v"},
      {"AHugeSectionNameDoesNotMatch", "[" + kHuge + "]\r\nk=1\r\n[s]\r\nk=v\r\n", "s", "k", "DEF",
       "v"},
  };
  return cases;
}

TEST_P(ProfileConformance, ReadStringFollowsTheWindowsRules) {
  for (const auto& c : ReadCases()) {
    if (KnownDifference(c.name))
      continue;
    const std::string path = files->Write(std::string(c.name) + ".ini", c.file);
    const TIniFile ini(files->Reader(), path);
    EXPECT_EQ(ini.ReadString(c.section, c.key, c.defaultValue), c.expected) << c.name;
  }
}

struct KeysCase {
  const char* name;
  std::string file;
  std::string section;
  bool expected;
};

TEST_P(ProfileConformance, ASectionExistsWhenItHoldsAKeyThatWouldBeListed) {
  const KeysCase cases[] = {
      {"Missing", "[Other]\r\nk=v\r\n", "KelLauncher", false},
      {"Empty", "[KelLauncher]\r\n[Other]\r\nk=v\r\n", "KelLauncher", false},
      {"OnlyAWord", "[KelLauncher]\r\njustaword\r\n", "KelLauncher", false},
      {"OnlyAComment", "[KelLauncher]\r\n;x=y\r\n", "KelLauncher", false},
      {"OnlyAValue", "[KelLauncher]\r\n=v\r\n", "KelLauncher", false},
      {"AHashKey", "[KelLauncher]\r\n#x=y\r\n", "KelLauncher", true},
      {"AnEmptyKey", "[KelLauncher]\r\nx=\r\n", "KelLauncher", true},
      {"AnUnclosedHeaderHoldingAnEquals", "[KelLauncher]\r\n[x=y\r\n", "KelLauncher", true},
      {"AClosedHeaderHoldingAnEquals", "[KelLauncher]\r\n[x=y]\r\n", "KelLauncher", false},
      {"LetterCase", "[kellauncher]\r\nIp=h\r\n", "KELLAUNCHER", true},
      {"BlanksAroundTheAskedName", "[KelLauncher]\r\nIp=h\r\n", " KelLauncher\t", false},
      {"TheLastLine", "[KelLauncher]\r\n\r\n  \r\n;c\r\nIp=h", "KelLauncher", true},
      {"Utf16", Utf16("[KelLauncher]\r\nIp=h\r\n", false), "KelLauncher", true},
      {"AfterAHugeLine", "[KelLauncher]\r\n" + kHuge + "\r\nIp=h\r\n", "KelLauncher", true},
      {"ANameMadeEmptyByANul", "[KelLauncher]\r\n\0Ip=h\r\n"s, "KelLauncher", false},
      {"EmptyFile", "", "KelLauncher", false},
  };
  for (const auto& c : cases) {
    if (KnownDifference(c.name))
      continue;
    const std::string path = files->Write(std::string(c.name) + ".ini", c.file);
    EXPECT_EQ(TIniFile(files->Reader(), path).SectionExists(c.section), c.expected) << c.name;
  }
}

TEST_P(ProfileConformance, FilesThatCannotBeReadGiveDefaults) {
  const std::string folder = files->Folder();
  std::vector<std::string> paths = {folder + "\\missing.ini", folder + "\\missing\\main.ini",
                                    folder};
  const std::string unreadable = files->WriteUnreadable("closed.ini", "[s]\r\nk=v\r\n");
  if (!unreadable.empty())
    paths.push_back(unreadable);
  for (const auto& path : paths) {
    const TIniFile ini(files->Reader(), path);
    EXPECT_EQ(ini.ReadString("s", "k", "DEF  "), "DEF") << path;
    EXPECT_EQ(ini.ReadString("s", "k", ""), "") << path;
    EXPECT_FALSE(ini.SectionExists("s")) << path;
  }
}

TEST_P(ProfileConformance, OneReaderServesManyFilesAndReadsEachAfresh) {
  const std::string first = files->Write("first.ini", "[s]\r\nk=one\r\n");
  const std::string second = files->Write("second.ini", "[s]\r\nk=two\r\n");
  const TIniFile a(files->Reader(), first), b(files->Reader(), second);
  EXPECT_EQ(a.ReadString("s", "k", ""), "one");
  EXPECT_EQ(b.ReadString("s", "k", ""), "two");
  files->Write("first.ini", "[s]\r\nk=changed\r\n");
  EXPECT_EQ(a.ReadString("s", "k", ""), "changed");
}

}  // namespace
