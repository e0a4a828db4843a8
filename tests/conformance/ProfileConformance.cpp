// INI reading, the same through every profile reader: the rules Windows reads files by.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "conformance/ProfileBackend.h"
#include "platform/api/IniFile.h"

namespace {

using namespace std::string_literals;

// The text as UTF-16 with a byte order mark; each single byte stands for the code point of the
// same value (true of ASCII and of Windows-1252 letters such as \xF1).
std::string Utf16(const std::string& text, bool bigEndian) {
  // The mark comes first because it alone tells a reader which byte order follows: FE FF for
  // big-endian, FF FE for little-endian.
  std::string bytes = bigEndian ? "\xFE\xFF"s : "\xFF\xFE"s;
  for (char c : text) {
    const char high = '\0';
    // One input byte stands for a code point below 256, so the high byte of its unit is zero. \xF1
    // becomes F1 00 in little-endian and 00 F1 in big-endian.
    bytes += bigEndian ? high : c;
    bytes += bigEndian ? c : high;
  }
  return bytes;
}

// UTF-16 little-endian with a byte order mark.
std::string Utf16(const std::u16string& text) {
  std::string bytes = "\xFF\xFE"s;
  for (char16_t unit : text) {
    // The low byte goes first, to agree with the mark: U+2003 is written as 03 20. Units are
    // copied as they are, so a surrogate pair in the text stays two units.
    bytes += static_cast<char>(unit & 0xFF);
    bytes += static_cast<char>(unit >> 8);
  }
  return bytes;
}

// Characters outside Windows-1252 in UTF-8: A with macron, an em space, the minus sign, a
// full-width A, '=', '"' and 'S', an ideographic space.
const std::string kMacronA = "\xC4\x80", kEmSpace = "\xE2\x80\x83", kMinus = "\xE2\x88\x92",
                  kWideA = "\xEF\xBC\xA1", kWideEquals = "\xEF\xBC\x9D",
                  kWideQuote = "\xEF\xBC\x82", kWideS = "\xEF\xBC\xB3",
                  kIdeographicSpace = "\xE3\x80\x80";
// Kept as a constant of its own so that cases can put it before a section header. Without it the
// same bytes are read one by one as code page text, as Utf8WithoutAMarkIsTakenByteForByte shows.
const std::string kUtf8Mark = "\xEF\xBB\xBF";

// Three blocks of different letters, so a cut at the wrong end or place shows in the comparison.
// The first 2047 characters are 1000 of 'a', 1000 of 'b' and 47 of 'c', which is the longest text
// the cases expect back.
const std::string kLong3000 =
    std::string(1000, 'a') + std::string(1000, 'b') + std::string(1000, 'c');
// Five MiB without a line end, so one line outgrows any small fixed buffer. It serves as a value,
// a key name, a section name and a line to be passed over.
const std::string kHuge = std::string(5 * 1024 * 1024, 'z');

// One file and one question put to it. The file holds raw bytes in whatever encoding the case is
// about, while the names, default and expected text are single-byte code page text, so a decoded
// euro sign is expected as \x80. The name also serves as file name, failure message and entry in a
// backend's known differences, so it must be unique, fit for a file name and changed in step with
// those lists.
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
      {"ANameAloneHidesALaterKey", "[s]\r\nIp\r\nIp=host\r\n", "s", "Ip", "DEF", "DEF"},
      {"ANameAloneIsTrimmedAndMatchesInAnyCase", "[s]\r\n  IP \t\r\nip=host\r\n", "s", "Ip", "DEF",
       "DEF"},
      {"ANameAloneEndsAtANul", "[s]\r\nIp\0junk\r\nIp=host\r\n"s, "s", "Ip", "DEF", "DEF"},
      {"ANameAloneAfterTheKeyChangesNothing", "[s]\r\nIp=host\r\nIp\r\n", "s", "Ip", "DEF", "host"},
      {"ASemicolonNameAloneHidesToo", "[s]\r\n;Ip\r\n;Ip=host\r\n", "s", ";Ip", "DEF", "DEF"},
      {"AnUnclosedHeaderAloneHidesItsName", "[s]\r\n[Ip\r\n[Ip=host\r\n", "s", "[Ip", "DEF", "DEF"},
      {"ANulLineHidesTheNamelessEntry", "[s]\r\n\0\r\n=v\r\n"s, "s", "", "DEF", "DEF"},
      {"ABlankLineHidesNothing", "[s]\r\n  \r\n=v\r\n", "s", "", "DEF", "v"},
      {"ANamelessEntryHidesNoKey", "[s]\r\n=v\r\nk=x\r\n", "s", "k", "DEF", "x"},
      {"Utf8BestFitLetters", kUtf8Mark + "[s]\r\nk=" + kMacronA + kEmSpace + "x" + kMinus + kWideA,
       "s", "k", "DEF", "A x-A"},
      {"Utf16BestFitLetters", Utf16(u"[s]\r\nk=\u0100\u2003x\u2212\uFF21\u65E5\r\n"), "s", "k",
       "DEF", "A x-A?"},
      {"BestFitBlanksAreNotTrimmed",
       kUtf8Mark + "[s]\r\nk=" + kEmSpace + "v" + kIdeographicSpace + "\r\nj=\xC2\xA0w\xC2\xA0\r\n",
       "s", "k", "DEF", " v "},
      {"BestFitQuotesStay", kUtf8Mark + "[s]\r\nk=" + kWideQuote + "x" + kWideQuote + "\r\n", "s",
       "k", "DEF", "\"x\""},
      {"ABestFitEqualsSplitsNothing", kUtf8Mark + "[s]\r\nk" + kWideEquals + "v\r\nk=w\r\n", "s",
       "k", "DEF", "w"},
      {"AKeyNameWithABestFitLetterMatchesNone", kUtf8Mark + "[s]\r\n" + kMacronA + "=v\r\n", "s",
       "A", "DEF", "DEF"},
      {"AKeyNameOutsideTheCodePageMatchesNoQuestionMark", kUtf8Mark + "[s]\r\n\xE6\x97\xA5=v\r\n",
       "s", "?", "DEF", "DEF"},
      {"ASectionNameWithABestFitLetterMatchesNone",
       kUtf8Mark + "[" + kWideS + "]\r\nk=v\r\n[S]\r\nk=w\r\n", "S", "k", "DEF", "w"},
      {"ExactCodePageLettersInNamesMatch", kUtf8Mark + "[s]\r\n\xCB\x9C\xE2\x82\xAC=v\r\n", "s",
       "\x98\x80", "DEF", "v"},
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
      {"AQuotedValueOf2046IsWhole", "[s]\r\nk=\"" + kLong3000.substr(0, 2046) + "\"\r\n", "s", "k",
       "DEF", kLong3000.substr(0, 2046)},
      // Its closing quote does not fit the buffer, and the system drops the value's last
      // character in its place.
      {"AQuotedValueOf2047LosesItsLastCharacter",
       "[s]\r\nk=\"" + kLong3000.substr(0, 2047) + "\"\r\n", "s", "k", "DEF",
       kLong3000.substr(0, 2046)},
      {"AQuotedValueOf2048IsCut", "[s]\r\nk=\"" + kLong3000.substr(0, 2048) + "\"\r\n", "s", "k",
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

// Each case gets a file of its own and one read through TIniFile, so what is tested is the
// accessor and the backend's reader together. EXPECT rather than ASSERT lets the remaining cases
// run after one fails, and the case name in the message tells which it was.
TEST_P(ProfileConformance, ReadStringFollowsTheWindowsRules) {
  for (const auto& c : ReadCases()) {
    // A difference is looked up by the exact case name. A skipped case is not even written, and
    // the test reports nothing about it.
    if (KnownDifference(c.name))
      continue;
    // The path comes from the backend, since only it knows where its folder lies.
    const std::string path = files->Write(std::string(c.name) + ".ini", c.file);
    const TIniFile ini(files->Reader(), path);
    // Most cases pass "DEF" as the default, which no file contains, so a default that was returned
    // can be told from an empty value: "Empty=" must give "" and an absent key "DEF".
    EXPECT_EQ(ini.ReadString(c.section, c.key, c.defaultValue), c.expected) << c.name;
  }
}

// One file and whether SectionExists should find the section in it. The name has the same three
// uses as in ReadCase, and both tables share one set of known differences, so a name used in both
// would be skipped in both.
struct KeysCase {
  const char* name;
  std::string file;
  std::string section;
  bool expected;
};

// Existing takes more than a header: some key in the section must be one that a listing would
// show. Lines without '=' and names starting with ';' don't count, while '#' starts an ordinary
// name. A nameless entry ends the listing, so "=v" before "Ip=h" gives false, but after it gives
// true, the key having been listed already.
TEST_P(ProfileConformance, ASectionExistsWhenItHoldsAKeyThatWouldBeListed) {
  // Two cases look alike but differ in what they open. "[x=y" has no closing bracket and is a key
  // named "[x", so the section exists; "[x=y]" is a header that starts another section and leaves
  // KelLauncher empty. The asked name is not trimmed here: " KelLauncher\t" finds nothing, though
  // ReadString accepts blanks around the names it is given.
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
      {"ANamelessEntryFirst", "[KelLauncher]\r\n=v\r\nIp=h\r\n", "KelLauncher", false},
      {"ANamelessEntryAfterBlanks", "[KelLauncher]\r\n \t\v\x1A=v\r\nIp=h\r\n", "KelLauncher",
       false},
      {"ANamelessEntryAfterANul", "[KelLauncher]\r\n\0x=v\r\nIp=h\r\n"s, "KelLauncher", false},
      {"ANamelessEntryAfterLinesThatAreNotListed",
       "[KelLauncher]\r\n;c=1\r\nword\r\n\r\n=\r\nIp=h\r\n", "KelLauncher", false},
      {"ANamelessEntryAfterAKey", "[KelLauncher]\r\nIp=h\r\n=v\r\n", "KelLauncher", true},
      {"AControlCharacterIsAName", "[KelLauncher]\r\n\x01=v\r\nIp=h\r\n", "KelLauncher", true},
      {"ABestFitBlankIsAName", kUtf8Mark + "[KelLauncher]\r\n" + kEmSpace + "=v\r\nIp=h\r\n",
       "KelLauncher", true},
      {"ABestFitEqualsMakesNoEntry", kUtf8Mark + "[KelLauncher]\r\nIp" + kWideEquals + "h\r\n",
       "KelLauncher", false},
      {"EmptyFile", "", "KelLauncher", false},
  };
  for (const auto& c : cases) {
    // The same lookup as for the read cases, by exact name.
    if (KnownDifference(c.name))
      continue;
    const std::string path = files->Write(std::string(c.name) + ".ini", c.file);
    // The accessor is a temporary: it needs only the reader and the path, and is gone before the
    // next file is written.
    EXPECT_EQ(TIniFile(files->Reader(), path).SectionExists(c.section), c.expected) << c.name;
  }
}

// No failure to open may reach the caller as an error. ReadString falls back to its default and
// SectionExists to false, whatever the reason the file could not be read.
TEST_P(ProfileConformance, FilesThatCannotBeReadGiveDefaults) {
  const std::string folder = files->Folder();
  // Three ways to have no file: a name missing from a folder that is there, a folder that is
  // missing too, and a path that names a folder instead of a file.
  std::vector<std::string> paths = {folder + "\\missing.ini", folder + "\\missing\\main.ini",
                                    folder};
  // The content would answer "v" to the reads below, so a backend that opened the file after all
  // would fail the test and not pass by accident.
  const std::string unreadable = files->WriteUnreadable("closed.ini", "[s]\r\nk=v\r\n");
  // An empty path means the backend has no way to make such a file. It is left out, as the test is
  // about named files that fail to open.
  if (!unreadable.empty())
    paths.push_back(unreadable);
  for (const auto& path : paths) {
    const TIniFile ini(files->Reader(), path);
    // The default loses its trailing blanks on this way out as well, so "DEF  " comes back as
    // "DEF", just as for a key missing from a readable file.
    EXPECT_EQ(ini.ReadString("s", "k", "DEF  "), "DEF") << path;
    // An empty default must stay empty, which shows that no text of the reader's own is put in its
    // place.
    EXPECT_EQ(ini.ReadString("s", "k", ""), "") << path;
    EXPECT_FALSE(ini.SectionExists("s")) << path;
  }
}

// Guards against a reader that keeps text between calls, either mixing up two files or answering
// from an old copy.
TEST_P(ProfileConformance, OneReaderServesManyFilesAndReadsEachAfresh) {
  const std::string first = files->Write("first.ini", "[s]\r\nk=one\r\n");
  const std::string second = files->Write("second.ini", "[s]\r\nk=two\r\n");
  // Both accessors live at once on the same reader and differ only in their path. The section and
  // key are the same in both files, so a mix-up shows as the wrong value.
  const TIniFile a(files->Reader(), first), b(files->Reader(), second);
  EXPECT_EQ(a.ReadString("s", "k", ""), "one");
  EXPECT_EQ(b.ReadString("s", "k", ""), "two");
  // Writes over the file while accessor a still refers to it, and after a has already read "one".
  files->Write("first.ini", "[s]\r\nk=changed\r\n");
  // The same accessor is asked again, not a new one: a change on disk has to show at the next read
  // without reopening anything.
  EXPECT_EQ(a.ReadString("s", "k", ""), "changed");
}

}  // namespace
