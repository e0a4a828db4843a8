// Our INI parser against GetPrivateProfileStringA over the same tricky files: where the two
// differ, the system shows how Windows reads them.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/rules/FileProfileReader.h"
#include "platform/win32/ScratchFolder.h"
#include "platform/win32/Win32FileSystem.h"
#include "platform/win32/Win32ProfileReader.h"

namespace {

using namespace std::string_literals;

// Feeds a corpus of INI texts to the project's parser and to the system's profile reader, and
// fails where their answers differ. Corpus builds the cases, each holding the file's bytes and the
// questions to ask; the first test writes each case to the scratch folder and Compare puts the
// same questions to both readers. Two more tests cover paths that cannot be read and values near
// the 2047 character limit, where a computed expectation is checked as well. The last test watches
// the one answer that is excused under Wine.
struct Read {
  // A default unlike the corpus values tells a missing key from an empty one, and its two trailing
  // blanks show what each reader does with blanks at the end of a default.
  std::string section, key, fallback = "DEF  ";
};

// The name also becomes the file's name in the scratch folder, so it may hold only characters that
// a file name allows, and KnownWineQuirk finds its case by it. An empty list of sections or reads
// just means that no such question is asked.
struct IniCase {
  std::string name;
  std::string content;
  // Asked through SectionHasKeys, apart from the reads, because a section can count as holding
  // keys though no named key can be read from it.
  std::vector<std::string> sections;  // asked whether they hold keys
  std::vector<Read> reads;
};

// Gives the text as UTF-16 bytes in the chosen byte order. A character beyond the basic plane is
// already two units in a u16string, so U+1F600 goes out as D83D and then DE00, each swapped or not
// by itself.
std::string Utf16(const std::u16string& text, bool bigEndian, bool mark) {
  std::string bytes;
  auto put = [&](char16_t unit) {
    // Splitting by value rather than copying memory makes the result independent of the machine's
    // own byte order: 0x00F1 becomes F1 00 in little endian and 00 F1 in big endian.
    const char low = static_cast<char>(unit & 0xFF), high = static_cast<char>(unit >> 8);
    bytes += bigEndian ? high : low;
    bytes += bigEndian ? low : high;
  };
  // The mark goes through the same put as the text, so it comes out as FF FE or FE FF to match the
  // order of the units after it.
  if (mark)
    put(0xFEFF);
  for (char16_t unit : text)
    put(unit);
  return bytes;
}

// Lengths that just fill the 2047 characters a read can return, pass them by one, and pass them by
// far.
const std::string a2047(2047, 'a'), b2048(2048, 'b'), c3000(3000, 'c');

// Texts with a NUL inside carry the s suffix, since without it the string would end at the first
// NUL. In them \0x is a NUL followed by the letter x, not a hexadecimal escape. A hexadecimal
// escape takes in every hex digit after it, so a literal must be split when the next character of
// the text is one.
std::vector<IniCase> Corpus() {
  // The cases on encodings and line ends share this one question, so that they differ only in the
  // bytes of the file.
  const std::vector<Read> ipRead = {{"S", "Ip"}};
  return {
      {"Trimming",
       "[KelLauncher]\r\n  Ip = host.example \t \r\n",
       {"KelLauncher", "kellauncher", " KelLauncher ", "\tKelLauncher", "Other"},
       {{"kellauncher", "IP"},
        {" KelLauncher ", "  ip  "},
        {"KelLauncher", "Ip\t"},
        {"KelLauncher", "Missing"}}},
      {"InnerBlanksAndEquals",
       "[S]\r\nTab\t=\ttabbed\tvalue\t\r\ninner = a = b\r\nsp ace=x\r\n",
       {},
       {{"S", "Tab"}, {"S", "inner"}, {"S", "sp ace"}, {"S", "sp"}}},
      {"Quotes",
       "[S]\r\nDq=\"  quoted  \"  \r\nSq='single'\r\nMixed=\"abc'\r\nOnlyOpen=\"abc\r\n"
       "Lone=\"\r\nPair=\"\"\r\nDoubled=\"\"x\"\"\r\nInner=a\"b\"\r\nSpaced= ' x ' \r\n",
       {},
       {{"S", "Dq"},
        {"S", "Sq"},
        {"S", "Mixed"},
        {"S", "OnlyOpen"},
        {"S", "Lone"},
        {"S", "Pair"},
        {"S", "Doubled"},
        {"S", "Inner"},
        {"S", "Spaced"}}},
      {"EmptyValues", "[S]\r\nEmpty=\r\nBlank=   \t\r\n", {"S"}, {{"S", "Empty"}, {"S", "Blank"}}},
      {"CommentsAndOddLines",
       "[S]\r\n;Semi=c1\r\n#Hash=h1\r\nTrail=val ; not a comment\r\nNoEquals\r\n=v\r\n"
       "  ;Indented=c2\r\n",
       {"S"},
       {{"S", ";Semi"},
        {"S", "#Hash"},
        {"S", "Trail"},
        {"S", "NoEquals"},
        {"S", ""},
        {"S", ";Indented"}}},
      {"OnlyAWord", "[S]\r\njustaword\r\n", {"S"}, {}},
      {"OnlyASemicolonLine", "[S]\r\n;x=y\r\n", {"S"}, {}},
      {"OnlyAHashLine", "[S]\r\n#x=y\r\n", {"S"}, {}},
      {"OnlyAnEmptyValue", "[S]\r\nx=\r\n", {"S"}, {}},
      {"OnlyANamelessValue", "[S]\r\n=v\r\n \t=w\r\n", {"S"}, {}},
      {"EmptySectionThenAnother", "[EmptySec]\r\n[Next]\r\nk=v\r\n", {"EmptySec", "Next"}, {}},
      {"DuplicateKeysAndSections",
       "[KelLauncher]\r\nDup=first\r\nDUP=second\r\n[Other]\r\nk=o\r\n[kellauncher]\r\n"
       "OnlySecond=2\r\nDup=third\r\n",
       {"KelLauncher", "Other"},
       {{"KelLauncher", "Dup"}, {"KelLauncher", "OnlySecond"}, {"Other", "k"}}},
      {"EmptyFirstOfTwoSections", "[S]\r\n[S]\r\nk=v\r\n", {"S"}, {{"S", "k"}}},
      {"SpacedSectionName",
       "[ Spaced Section ]\r\nk=v\r\n",
       {"Spaced Section", " Spaced Section "},
       {{"Spaced Section", "k"}, {" Spaced Section ", "k"}}},
      {"TextAroundBrackets",
       "[Tight]junk\r\nk=v\r\n[A]b]c\r\nk2=w\r\n  [Indented]  \r\nk3=x\r\n",
       {"Tight", "A", "A]b", "Indented"},
       {{"Tight", "k"}, {"A]b", "k2"}, {"A", "k2"}, {"Indented", "k3"}}},
      {"UnclosedAndEmptyHeaders",
       "[Open\r\nk=v\r\n[]\r\ne=1\r\n",
       {"Open", "[Open", ""},
       {{"Open", "k"}, {"", "e"}, {"", "k"}}},
      {"UnclosedHeaderHoldingAnEquals",
       "[S]\r\n[x=y\r\n[T]\r\n [u=w\r\n",
       {"S", "T"},
       {{"S", "[x"}, {"T", "[u"}}},
      {"OtherBlanks",
       "\v[S]\f\r\n\fa\v=\vx\f\r\nk0B=\x0Bv\x0B\r\nk0C=\x0Cv\x0C\r\nk1A=\x1Av\x1A\r\n"
       "k1C=\x1Cv\x1C\r\nkA0=\xA0v\xA0\r\n\x1A[T]\r\nc=z\x1A",
       {"S", "T"},
       {{"S", "a"},
        {"S", "k0B"},
        {"S", "k0C"},
        {"S", "k1A"},
        {"S", "k1C"},
        {"S", "kA0"},
        {"\vS\x1A", "\fa\v"},
        {"T", "c"},
        {"S", "Missing", "x\x1A"}}},
      {"NulInsideNames",
       "[S]\r\nk\0x=v\r\nm \0x=w\r\n[T\0x]\r\nj=w\r\n[U]\r\n\0=z\r\n[ V \0x]\r\nk=v\r\n"s,
       {"S", "T", "U", "V"},
       {{"S", "k"}, {"S", "k\0x"s}, {"S", "m"}, {"T", "j"}, {"U", ""}, {"V", "k"}, {"V ", "k"}}},
      {"QuotedNames",
       "[S]\r\n\"k\"=v\r\n'j' = w\r\n",
       {"S"},
       {{"S", "k"}, {"S", "\"k\""}, {"S", "j"}}},
      {"EmptyHeaderFirst", "[]\r\ne=1\r\n[ ]\r\nf=2\r\n", {"", " "}, {{"", "e"}, {" ", "f"}}},
      {"BlankLinesBeforeTheFirstHeader",
       "\r\n  \r\n;c\r\n[S]\r\nk=v\r\n",
       {"", "S"},
       {{"", "k"}, {"S", "k"}}},
      {"KeysBeforeAnySection",
       "orphan=1\r\n[S]\r\nk=v\r\n",
       {"", "S"},
       {{"", "orphan"}, {"S", "orphan"}, {"S", "k"}}},
      {"BlankLines", "\r\n \r\n[S]\r\n\r\n\t\r\nk = v\r\n\r\n", {"S"}, {{"S", "k"}}},
      {"NonAsciiNames",
       "[Secci\xF3n]\r\nA\xF1o=1\r\n",
       {"Secci\xF3n", "SECCI\xD3N"},
       {{"Secci\xF3n", "A\xF1o"}, {"SECCI\xD3N", "A\xF1o"}, {"Secci\xF3n", "A\xD1O"}}},
      {"LongValues",
       "[S]\r\nL2047=" + a2047 + "\r\nL2048=" + b2048 + "\r\nL3000=  " + c3000 + "  \r\nQ2046=\"" +
           a2047.substr(1) + "\"\r\nQ2047=\"" + a2047 + "\"\r\nQ3000=\"" + c3000 + "\"\r\n",
       {},
       {{"S", "L2047"},
        {"S", "L2048"},
        {"S", "L3000"},
        {"S", "Q2046"},
        {"S", "Q2047"},
        {"S", "Q3000"},
        {"S", "Missing", c3000},
        {"S", "Missing", "x   "},
        {"S", "Missing", "x \t "},
        {"S", "Missing", ""}}},
      {"LongNames",
       "[" + b2048 + "]\r\n" + a2047 + "=long key\r\n[S]\r\n" + c3000 + "=3000\r\n",
       {b2048, "S"},
       {{b2048, a2047}, {"S", c3000}}},
      {"LineFeedsOnly", "[S]\nIp=h\xF1\n", {"S"}, ipRead},
      {"CarriageReturnsOnly", "[S]\rIp=h\xF1\r", {"S"}, ipRead},
      {"NoFinalLineEnd", "[S]\r\nIp=h\xF1", {"S"}, ipRead},
      {"NulInsideAValue", "[S]\r\nIp=a\0b\r\nm=after\r\n"s, {"S"}, {{"S", "Ip"}, {"S", "m"}}},
      {"NulBeforeTheClosingQuote",
       "[S]\r\nq=\"a\0b\"\r\nr='a'\0b\r\nt=a  \0  \r\nu=  \0b\r\n"s,
       {"S"},
       {{"S", "q"}, {"S", "r"}, {"S", "t"}, {"S", "u"}}},
      {"Utf8BrokenSequences",
       "\xEF\xBB\xBF[S]\r\na=x\xFFy\r\nb=x\xC0\x80y\r\nc=x\xE0\x80\x80y\r\n"
       "d=x\xED\xA0\x80y\r\ni=x\xF5\x80y\r\nj=x\xC1\xBFy\r\nk=x\xF0\x80\x80\x80y\r\n"
       "l=x\xF0\x9F\x98\x80y\r\nm=x\xC3\xB1y\r\ne=x\xF4\x90\x80\x80y\r\nf=x\xE2\x82y\r\ng="
       "x\x80\x80y\r\nh=v\xC3",
       {"S"},
       {{"S", "a"},
        {"S", "b"},
        {"S", "c"},
        {"S", "d"},
        {"S", "e"},
        {"S", "f"},
        {"S", "g"},
        {"S", "h"},
        {"S", "i"},
        {"S", "j"},
        {"S", "k"},
        {"S", "l"},
        {"S", "m"}}},
      {"Utf8WithMark", "\xEF\xBB\xBF[S]\r\nIp=h\xC3\xB1\r\n", {"S"}, ipRead},
      {"Utf8WithoutMark", "[S]\r\nIp=h\xC3\xB1\r\n", {"S"}, ipRead},
      {"Utf16LittleEndianWithMark",
       Utf16(u"[S]\r\nIp=h\u00F1\u65E5\u20AC\r\n", false, true),
       {"S"},
       ipRead},
      {"Utf16BeyondTheBasicPlane",
       Utf16(u"[S]\r\nIp=a\U0001F600b\r\n", false, true),
       {"S"},
       ipRead},
      {"Utf16BigEndianWithMark", Utf16(u"[S]\r\nIp=h\u00F1\r\n", true, true), {"S"}, ipRead},
      {"Utf16WithoutMark", Utf16(u"[S]\r\nIp=h\u00F1\r\n", false, false), {"S"}, ipRead},
      {"NamelessEntryBeforeTheKeys",
       "[S]\r\n=v\r\nIp=h\r\n[T]\r\n \t=v\r\nIp=h\r\n[U]\r\n\0x=v\r\nIp=h\r\n[V]\r\n;c=1\r\n"
       "word\r\n\r\n=\r\nIp=h\r\n[W]\r\nIp=h\r\n=v\r\nk=x\r\n[X]\r\n\x01=v\r\nIp=h\r\n"s,
       {"S", "T", "U", "V", "W", "X"},
       {{"S", "Ip"}, {"S", ""}, {"U", "Ip"}, {"W", "k"}, {"W", ""}, {"X", "Ip"}}},
      {"NamelessEntriesOfEveryControlCharacter",
       [] {
         // One section per control character, named by its number, with a nameless entry ahead of
         // a plain key. For the tab, number 9, the text is [S9], then a tab and =v, then Ip=h.
         std::string text;
         for (char c = 1; c < 0x20; ++c) {
           // These two would end the line instead of standing in front of the equals sign.
           if (c != '\r' && c != '\n')
             text += "[S" + std::to_string(c) + "]\r\n" + c + "=v\r\nIp=h\r\n";
         }
         return text;
       }(),
       [] {
         // Unlike the text, this list does not leave out 10 and 13, so S10 and S13 also ask both
         // readers about sections the file does not have.
         std::vector<std::string> sections;
         for (int c = 1; c < 0x20; ++c)
           sections.push_back("S" + std::to_string(c));
         return sections;
       }(),
       {}},
      {"NamesAlone",
       "[S]\r\nIp\r\nIp=host\r\n  URL \t\r\nurl=x\r\nNul\0junk\r\nNul=y\r\nk=v\r\nk\r\n"
       ";c\r\n;c=1\r\n[Open\r\n[Open=2\r\n[T]\r\n\0\r\n=v\r\n[U]\r\n  \r\n=w\r\n"s,
       {"S", "T", "U"},
       {{"S", "Ip"},
        {"S", "Ip", ""},
        {"S", "url"},
        {"S", "Nul"},
        {"S", "k"},
        {"S", ";c"},
        {"S", "[Open"},
        {"T", ""},
        {"U", ""}}},
      {"Utf8BestFit",
       "\xEF\xBB\xBF[S]\r\nk=\xC4\x80\xE2\x80\x83x\xE2\x88\x92\xEF\xBC\xA1\r\n"
       "e=\xE2\x80\x83v\xE3\x80\x80\r\nq=\xEF\xBC\x82x\xEF\xBC\x82\r\nw\xEF\xBC\x9Dv\r\n"
       "\xC4\x80=a\r\n\xE6\x97\xA5=b\r\n\xCB\x9C\xE2\x82\xAC=c\r\n\xE2\x80\x83=d\r\n"
       "[\xEF\xBC\xB3]\r\nk=s\r\n\xEF\xBC\xBBT\xEF\xBC\xBD\r\nk=t\r\n",
       {"S", "T"},
       {{"S", "k"},
        {"S", "e"},
        {"S", "q"},
        {"S", "w"},
        {"S", "A"},
        {"S", "?"},
        {"S", "\x98\x80"},
        {"S", " "},
        {"S", ""},
        {"T", "k"}}},
      {"Utf8BestFitNamelessFirst", "\xEF\xBB\xBF[S]\r\n\xE2\x80\x83=v\r\nIp=h\r\n", {"S"}, ipRead},
      {"Utf16BestFit",
       Utf16(u"[S]\r\nIp=\u0100\u2003x\u2212\uFF21\u65E5\u0141\u2500\u00A0\r\n\u0100=a\r\n", false,
             true),
       {"S"},
       {{"S", "Ip"}, {"S", "A"}}},
      {"EmptyFile", "", {"S"}, {{"S", "Ip"}}},
  };
}

// Makes a value readable in a failure message: bytes outside printable ASCII appear as hex, so an
// h followed by the byte F1 shows as "h\xF1". The result is not unique, since long texts are
// reduced to their length and a backslash is not escaped; equal output does not prove equal
// values.
std::string Shown(const std::string& text) {
  if (text.size() > 40)
    return "<" + std::to_string(text.size()) + " chars>";
  std::string shown;
  // Taken as unsigned, so that a byte such as F1 is 241 and prints as two hex digits; a negative
  // char would be widened to eight.
  for (unsigned char c : text) {
    if (c < 0x20 || c >= 0x7F) {
      // Room for the backslash, the x, two digits and the closing NUL.
      char hex[5];
      std::snprintf(hex, sizeof(hex), "\\x%02X", c);
      shown += hex;
    } else {
      shown += static_cast<char>(c);
    }
  }
  return "\"" + shown + "\"";
}

class IniDifferential : public testing::Test {
 protected:
  // Runs every probe of a case on both readers; each disagreement is a failure.
  void Compare(const IniCase& c, const std::string& file) {
    for (const std::string& section : c.sections) {
      const bool system = windows.SectionHasKeys(file, section);
      const bool ours = parser.SectionHasKeys(file, section);
      EXPECT_EQ(ours, system) << c.name << ": does [" << Shown(section) << "] hold keys?";
    }
    for (const Read& read : c.reads) {
      const std::string system = windows.ReadString(file, read.section, read.key, read.fallback);
      const std::string ours = parser.ReadString(file, read.section, read.key, read.fallback);
      EXPECT_EQ(Shown(ours), Shown(system))
          << c.name << ": [" << Shown(read.section) << "] " << Shown(read.key) << " default "
          << Shown(read.fallback);
      EXPECT_EQ(ours, system);
    }
  }

  // Members are built in this order and destroyed in reverse: the parser is built on the drive,
  // which must therefore come first, and the folder is removed last, after both readers are gone.
  ScratchFolder scratch{"ini"};
  Win32FileSystem drive;
  Win32ProfileReader windows;
  FileProfileReader parser{drive};
};

TEST_F(IniDifferential, OurParserReadsTheCorpusAsTheSystemDoes) {
  for (const IniCase& c : Corpus()) {
    const std::string file = scratch.Path() + c.name + ".ini";
    // A file that cannot be written ends the whole test here, because comparing the readers over a
    // file that is not there would pass without testing the case.
    ASSERT_TRUE(scratch.Write(c.name + ".ini", c.content)) << c.name;
    Compare(c, file);
  }
}

// Covers a missing file, a missing folder and a folder standing where the file should be. The
// content given to Compare stays empty because nothing is written; only the name, the section and
// the reads are used.
TEST_F(IniDifferential, FilesThatCannotBeReadReadAsEmptyOnBoth) {
  ASSERT_TRUE(CreateDirectoryA((scratch.Path() + "folder.ini").c_str(), nullptr));
  // The defaults are the usual one, an empty one and one ending in blanks, since with nothing to
  // read the default is all that a reader can return.
  const std::vector<Read> reads = {{"S", "Ip"}, {"S", "Ip", ""}, {"S", "Ip", "x  "}};
  for (const std::string& name : {"missing.ini"s, "no folder\\x.ini"s, "folder.ini"s}) {
    Compare({name, "", {"S"}, reads}, scratch.Path() + name);
  }
}

// Values around the reading buffer's size, plain, in quotes and with an opening quote alone:
// every one is cut to the buffer's 2047 characters, as the system's documentation says (the
// buffer too small for the string: truncated, nSize - 1 returned), except a value of exactly
// 2047 characters between quotes: its closing quote does not fit, and the system drops the
// value's own last character instead. Both readers agree on all of them.
TEST_F(IniDifferential, ValuesAroundTheBufferSizeAreCutToIt) {
  for (const char* form : {"plain", "quoted", "open quote"}) {
    for (std::size_t length : {2044u, 2045u, 2046u, 2047u, 2048u, 2049u, 2050u, 3000u}) {
      std::string value(length, 'a');
      value.back() = 'z';
      const std::string_view kind(form);
      const std::string line = kind == "plain"    ? value
                               : kind == "quoted" ? "\"" + value + "\""
                                                  : "\"" + value;
      const std::string name = "around" + std::to_string(length) + ".ini";
      ASSERT_TRUE(scratch.Write(name, "[S]\r\nK=" + line + "\r\n"));
      const std::string file = scratch.Path() + name;
      const std::size_t kept = kind == "quoted" && length == 2047 ? 2046 : 2047;
      const std::string expected = (kind == "open quote" ? "\"" + value : value).substr(0, kept);
      const std::string ours = parser.ReadString(file, "S", "K", "");
      EXPECT_EQ(ours, expected) << form << " " << length;
      EXPECT_EQ(windows.ReadString(file, "S", "K", ""), ours) << form << " " << length;
    }
  }
}

}  // namespace
