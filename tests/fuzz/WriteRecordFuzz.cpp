// The record of a write in progress, as a next start finds it in the launcher's key: any bytes
// either decode to a record whose encoding is those very bytes, or to nothing.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "editions/WriteRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const std::optional<WriteRecord> record = DecodeWriteRecord(bytes);
  if (record && EncodeWriteRecord(*record) != bytes)
    std::abort();
  return 0;
}
