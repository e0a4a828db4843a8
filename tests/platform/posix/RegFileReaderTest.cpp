// The registry file read piece by piece, as a start reads it block by block, gives what the
// whole text gives, wherever the pieces are cut: in a line, in a value's data continued over
// several lines, between CR and LF.
#include <gtest/gtest.h>

#include <string>

#include "platform/posix/RegFileError.h"
#include "platform/posix/RegFileFormat.h"

namespace {

const std::string kText =
    "\xEF\xBB\xBFREGEDIT4\r\n\r\n"
    "; a comment\r\n"
    "[HKEY_LOCAL_MACHINE\\Software\\Kelvora\\SkarWC\\Latino]\r\n"
    "\"Location\"=\"C:\\\\Juegos\\\\Latino\\\\\"\r\n"
    "\"Blob\"=hex:01,02,03,\\\r\n"
    "  04,05,\\\n"
    "  06\r\n"
    "\"Version\"=dword:000001ab\r\n"
    "\n"
    "[HKEY_LOCAL_MACHINE\\Software\\Kelvora\\SkarrowWC]\r\n"
    "@=\"default\"\r\n"
    "\"Tail\"=hex(7):61,00,\\\r\n"
    "  00";

// What reading `text` in pieces of `size` bytes gives: the tree written out, or the failure.
std::string ReadInPieces(const std::string& text, std::size_t first, std::size_t size) {
  try {
    RegFileReader reader("pieces.reg");
    reader.Feed(std::string_view(text).substr(0, first));
    for (std::size_t at = first; at < text.size(); at += size)
      reader.Feed(std::string_view(text).substr(at, size));
    return FormatRegFile(reader.Finish());
  } catch (const RegistryFileError& failure) {
    return failure.Message();
  }
}

std::string ReadWhole(const std::string& text) {
  try {
    return FormatRegFile(ParseRegFile(text, "pieces.reg"));
  } catch (const RegistryFileError& failure) {
    return failure.Message();
  }
}

TEST(RegFileReader, PiecesCutAnywhereReadAsTheWholeText) {
  const std::string whole = ReadWhole(kText);
  ASSERT_NE(whole.find("\"Blob\"=hex:01,02,03,04,05,06"), std::string::npos) << whole;
  for (std::size_t first = 0; first <= kText.size(); ++first) {
    for (const std::size_t size : {1, 2, 7, 64}) {
      SCOPED_TRACE("first piece " + std::to_string(first) + ", then " + std::to_string(size));
      ASSERT_EQ(ReadInPieces(kText, first, size), whole);
    }
  }
}

TEST(RegFileReader, AFailureNamesTheSameLineWhateverThePieces) {
  const std::string broken = kText.substr(0, kText.find("\"Version\"")) + "Version=1\r\n" +
                             kText.substr(kText.find("\"Version\""));
  const std::string whole = ReadWhole(broken);
  ASSERT_NE(whole.find("line 9: neither a key nor a value"), std::string::npos) << whole;
  for (std::size_t first = 0; first <= broken.size(); first += 3)
    ASSERT_EQ(ReadInPieces(broken, first, 5), whole) << "first piece " << first;
}

}  // namespace
