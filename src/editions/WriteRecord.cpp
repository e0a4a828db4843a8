#include "editions/WriteRecord.h"

#include <cstdint>
#include <optional>

#include "editions/EditionKey.h"
#include "editions/KeyPaths.h"
#include "platform/api/Registry.h"

namespace {

constexpr char kFormat = 1;

void PutNumber(std::string& out, std::uint32_t number) {
  for (int i = 0; i < 4; ++i)
    out.push_back(static_cast<char>((number >> (8 * i)) & 0xFF));
}
void PutText(std::string& out, std::string_view text) {
  PutNumber(out, static_cast<std::uint32_t>(text.size()));
  out.append(text);
}

// Reads a record from the front of its bytes; every read fails once one has.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : rest_(bytes) {}
  std::uint32_t Number() {
    if (rest_.size() < 4) {
      failed_ = true;
      return 0;
    }
    std::uint32_t number = 0;
    for (int i = 0; i < 4; ++i)
      number |= std::uint32_t{static_cast<unsigned char>(rest_[i])} << (8 * i);
    rest_.remove_prefix(4);
    return number;
  }
  std::string Text() {
    const std::uint32_t size = Number();
    if (failed_ || rest_.size() < size) {
      failed_ = true;
      return {};
    }
    std::string text(rest_.substr(0, size));
    rest_.remove_prefix(size);
    return text;
  }
  bool Whole() const { return !failed_ && rest_.empty(); }
  bool Failed() const { return failed_; }

 private:
  std::string_view rest_;
  bool failed_ = false;
};

RegistryValue EmptyRecord() {
  return {RegType::Binary, {}};
}

// A record that cannot be stored fails the write it records as its first value would fail.
void PutRecord(RegistryHive& hive, const RegistryValue& record, std::string_view firstValue) {
  TRegistry launcher(hive);
  launcher.SetRootKey(HKEY_LOCAL_MACHINE);
  try {
    launcher.WriteValues(EditionsKeyPath, false, {{std::string(WriteRecordName), record}});
  } catch (const ERegistryBusy&) {
    throw;  // another program holds the registry: that is what the user is told
  } catch (const ERegistryException&) {
    launcher.CloseKey();
    launcher.WriteString(firstValue, "");  // raises: no key is open
  }
}

// Whether the record is a write this program makes: into whose key, and whether it makes it.
std::optional<bool> KnownWrite(const WriteRecord& record, Editions table) {
  bool editionKey = false;
  for (const EditionProfile& profile : table)
    editionKey = editionKey || record.path == EditionKeyPath(profile.edition, table);
  if (!editionKey && record.path != ActiveKeyPath)
    return std::nullopt;
  if (record.values.empty())
    return std::nullopt;
  for (const NamedValue& value : record.values) {
    const EditionKeyValue* row = EditionKeyValueNamed(value.name);
    if (!row || (!editionKey && row->copiedAt < 0) || value.value.type != row->type ||
        (row->type == RegType::Dword && value.value.data.size() != 4))
      return std::nullopt;
  }
  for (const NamedValue& held : record.before) {
    const EditionKeyValue* row = EditionKeyValueNamed(held.name);
    if (!row || !row->keepsHigher)
      return std::nullopt;
  }
  return editionKey;
}

}  // namespace

namespace {

void PutValues(std::string& bytes, const std::vector<NamedValue>& values) {
  PutNumber(bytes, static_cast<std::uint32_t>(values.size()));
  for (const NamedValue& value : values) {
    PutText(bytes, value.name);
    PutNumber(bytes, value.value.type);
    PutText(bytes, value.value.data);
  }
}

std::vector<NamedValue> ValuesFrom(Reader& reader) {
  std::vector<NamedValue> values;
  const std::uint32_t count = reader.Number();
  for (std::uint32_t i = 0; i < count && !reader.Failed(); ++i) {
    NamedValue value;
    value.name = reader.Text();
    value.value.type = reader.Number();
    value.value.data = reader.Text();
    values.push_back(std::move(value));
  }
  return values;
}

}  // namespace

std::string EncodeWriteRecord(const WriteRecord& record) {
  std::string bytes(1, kFormat);
  PutText(bytes, record.path);
  PutValues(bytes, record.values);
  PutValues(bytes, record.before);
  return bytes;
}

std::optional<WriteRecord> DecodeWriteRecord(std::string_view bytes) {
  if (bytes.empty() || bytes[0] != kFormat)
    return std::nullopt;
  Reader reader(bytes.substr(1));
  WriteRecord record;
  record.path = reader.Text();
  record.values = ValuesFrom(reader);
  record.before = ValuesFrom(reader);
  if (!reader.Whole())
    return std::nullopt;
  return record;
}

void WriteRecorded(RegistryHive& hive, const std::string& path, bool create,
                   const std::vector<NamedValue>& values) {
  if (values.empty())
    return;
  {
    TRegistry launcher(hive);
    launcher.SetRootKey(HKEY_LOCAL_MACHINE);
    // Where the launcher's key cannot be made, the write fails on its first value, as a key
    // that cannot be made does.
    if (!launcher.OpenKey(EditionsKeyPath, true))
      launcher.WriteString(values.front().name, "");  // raises: no key is open
  }
  WriteRecord record{path, values, {}};
  {
    // What the key holds now of the values that keep a higher one, so that the next start tells
    // a value raised after the write from one the write had not reached.
    TRegistry target(hive);
    target.SetRootKey(HKEY_LOCAL_MACHINE);
    if (target.OpenKey(path, false)) {
      for (const NamedValue& value : values) {
        const EditionKeyValue* row = EditionKeyValueNamed(value.name);
        const std::optional<RegistryValue> held = target.GetData(value.name);
        if (row && row->keepsHigher && held)
          record.before.push_back({value.name, *held});
      }
    }
  }
  PutRecord(hive, {RegType::Binary, EncodeWriteRecord(record)}, values.front().name);
  TRegistry target(hive);
  target.SetRootKey(HKEY_LOCAL_MACHINE);
  try {
    target.WriteValues(path, create, values);
  } catch (const ERegistryException&) {
    // Refused whole: there is nothing to finish. The refusal is what the user is told, even
    // where the record cannot be emptied (the next start then makes the write after all).
    try {
      PutRecord(hive, EmptyRecord(), values.front().name);
    } catch (const ERegistryException&) {
    }
    throw;
  }
  PutRecord(hive, EmptyRecord(), values.front().name);
}

void FinishInterruptedWrite(RegistryHive& hive, Editions table) {
  TRegistry registry(hive);
  registry.SetRootKey(HKEY_LOCAL_MACHINE);
  if (!registry.OpenKey(EditionsKeyPath, false))
    return;
  const std::optional<RegistryValue> stored = registry.GetData(WriteRecordName);
  if (!stored || stored->data.empty())
    return;
  std::optional<WriteRecord> record;
  if (stored->type == RegType::Binary)
    record = DecodeWriteRecord(stored->data);
  const std::optional<bool> editionKey = record ? KnownWrite(*record, table) : std::nullopt;
  if (editionKey) {
    // A higher integer the key holds now is kept where the write had reached it and something
    // raised it since (the client raises its Version as it updates itself); one the key held
    // before the write began is another edition's, or older, and is overwritten.
    if (registry.OpenKey("\\" + record->path, false)) {
      for (NamedValue& value : record->values) {
        const EditionKeyValue* row = EditionKeyValueNamed(value.name);
        const std::optional<RegistryValue> now = registry.GetData(value.name);
        std::optional<RegistryValue> before;
        for (const NamedValue& held : record->before) {
          if (held.name == value.name)
            before = held.value;
        }
        if (row->keepsHigher && now && now != before && now->type == RegType::Dword &&
            now->data.size() <= 4 &&
            registry.ReadInteger(value.name) > std::stoll(ShownValue(value.value)))
          value.value = *now;
      }
    }
    registry.CloseKey();
    try {
      registry.WriteValues(record->path, *editionKey, record->values);
    } catch (const ERegistryException&) {
      // A key the write can no longer be made in (the client's key removed since) must not
      // stop every later start: the record goes, where it can, and the refusal is told.
      try {
        PutRecord(hive, EmptyRecord(), WriteRecordName);
      } catch (const ERegistryException&) {
      }
      throw;
    }
  }
  registry.CloseKey();
  PutRecord(hive, EmptyRecord(), WriteRecordName);
}
