#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editions/EditionProfiles.h"
#include "platform/seams/RegistryHive.h"

// The value of the launcher's own key (EditionsKeyPath) that records a write in progress: the
// key written and every value of the write. Written before the first value and emptied after the
// last, so that a write that a kill, a crash or a power cut interrupts is finished by the next
// start, on a registry with transactions or without. The client never reads this key.
inline constexpr std::string_view WriteRecordName = "WriteInProgress";

// Stores `values` in the key at `path` below HKEY_LOCAL_MACHINE as one whole (made first when
// `create`), recorded while it runs. Raises ERegistryException as TRegistry::WriteValues does:
// a refused value is named; a launcher key that cannot be made, or a record that cannot be
// written or emptied, fails on the first of `values`, as a key that cannot be written does.
void WriteRecorded(RegistryHive& hive, const std::string& path, bool create,
                   const std::vector<NamedValue>& values);

// Finishes the write that an earlier run left recorded, if any, then empties the record. Only a
// write of the edition key's values into an edition's key or of the copied ones into the client's
// key is finished; a record naming anything else is emptied unwritten. An integer that keeps a
// higher value keeps one the key holds now that is neither what it held before the write nor
// lower (the client may have raised its Version since the write).
// Raises ERegistryException.
void FinishInterruptedWrite(RegistryHive& hive, Editions table = EditionTable);

// A write in progress: the key, the values written, and what the key held before the write of
// the values that keep a higher one.
struct WriteRecord {
  std::string path;
  std::vector<NamedValue> values;
  std::vector<NamedValue> before;
};
// The record's bytes, and back; nothing for bytes that are not a whole record.
std::string EncodeWriteRecord(const WriteRecord& record);
std::optional<WriteRecord> DecodeWriteRecord(std::string_view bytes);
