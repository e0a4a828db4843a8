// Any bytes as the registry file. Whatever the reader accepts, written out and read again,
// gives the same keys and values, and writing that again gives the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/posix/RegFileError.h"
#include "platform/posix/RegFileFormat.h"
#include "platform/posix/RegFileTree.h"

namespace {

bool SameTree(const RegFileKey& a, const RegFileKey& b) {
  if (a.name != b.name || a.values != b.values || a.children.size() != b.children.size())
    return false;
  for (std::size_t i = 0; i < a.children.size(); ++i) {
    if (!SameTree(a.children[i], b.children[i]))
      return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  RegFileKey read;
  try {
    read = ParseRegFile(text, "fuzz.reg");
  } catch (const RegistryFileError&) {
    return 0;  // refused, with its file and line
  }
  const std::string written = FormatRegFile(read);
  RegFileKey reread;
  try {
    reread = ParseRegFile(written, "fuzz.reg");
  } catch (const RegistryFileError&) {
    std::abort();  // our own text must always read back
  }
  if (!SameTree(read, reread) || FormatRegFile(reread) != written)
    std::abort();
  return 0;
}
