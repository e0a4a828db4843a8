#include "platform/api/Registry.h"

#include "platform/api/ProgramTexts.h"

namespace {

ERegistryException GetDataFailure(std::string_view name) {
  return ERegistryException(RegistryGetDataFailureText(name));
}
ERegistryException SetDataFailure(std::string_view name) {
  return ERegistryException(RegistrySetDataFailureText(name));
}
ERegistryException InvalidTypeFailure(std::string_view name) {
  return ERegistryException(RegistryInvalidTypeText(name));
}

std::string_view TrimBackslashes(std::string_view path) {
  while (!path.empty() && path.front() == '\\')
    path.remove_prefix(1);
  while (!path.empty() && path.back() == '\\')
    path.remove_suffix(1);
  return path;
}

}  // namespace

RegistryValue TextData(std::string_view text) {
  RegistryValue stored{RegType::Sz, std::string(text)};
  // The terminating NUL counts as data, so "ab" is stored as 3 bytes; ReadString cuts it off
  // again.
  stored.data.push_back('\0');
  return stored;
}

RegistryValue IntegerData(std::int32_t number) {
  const auto bits = static_cast<std::uint32_t>(number);
  RegistryValue stored{RegType::Dword, std::string(4, '\0')};
  // Lowest byte first whatever the host's byte order: 258 (0x102) is stored as 02 01 00 00.
  for (std::size_t i = 0; i < 4; ++i)
    stored.data[i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
  return stored;
}

TRegistry::TRegistry(RegistryHive& hive) : hive_(hive) {}

TRegistry::~TRegistry() {
  CloseKey();
}

void TRegistry::SetRootKey(RegistryRoot root) {
  CloseKey();
  root_ = root;
}

std::string TRegistry::FullPath(std::string_view path) const {
  // With "X" as the current path, "B" gives "X\B", "\A\B" gives "A\B", and an empty path gives "X"
  // itself.
  const bool fromRoot = !path.empty() && path.front() == '\\';
  std::string full;
  if (!fromRoot && key_)
    full = currentPath_;
  const std::string_view relative = TrimBackslashes(path);
  if (!full.empty() && !relative.empty())
    full += '\\';
  full += relative;
  return full;
}

bool TRegistry::OpenKey(std::string_view path, bool canCreate) {
  std::string full = FullPath(path);
  std::unique_ptr<RegistryKey> opened = hive_.OpenKey(root_, full, canCreate);
  if (!opened)
    return false;
  key_ = std::move(opened);
  currentPath_ = std::move(full);
  return true;
}

void TRegistry::CloseKey() {
  key_.reset();
  currentPath_.clear();
}

std::string TextOf(std::string_view name, const std::optional<RegistryValue>& value) {
  if (!value || value->data.empty())
    return {};
  if (value->type != RegType::Sz && value->type != RegType::ExpandSz) {
    throw InvalidTypeFailure(name);
  }
  const std::string& data = value->data;
  return data.substr(0, data.find('\0'));
}

std::int32_t IntegerOf(std::string_view name, const std::optional<RegistryValue>& value) {
  // The data must fit the 4 bytes of an integer before its type is looked at.
  if (!value || value->data.size() > 4)
    throw GetDataFailure(name);
  if (value->type != RegType::Dword)
    throw InvalidTypeFailure(name);
  std::uint32_t number = 0;
  for (std::size_t i = 0; i < value->data.size(); ++i) {
    number |= std::uint32_t{static_cast<unsigned char>(value->data[i])} << (8 * i);
  }
  return static_cast<std::int32_t>(number);
}

std::string TRegistry::ReadString(std::string_view name) const {
  if (!key_)
    return {};
  return TextOf(name, key_->QueryValue(name));
}

std::int32_t TRegistry::ReadInteger(std::string_view name) const {
  if (!key_)
    throw GetDataFailure(name);
  return IntegerOf(name, key_->QueryValue(name));
}

std::vector<std::optional<RegistryValue>> TRegistry::ReadValues(
    const std::vector<std::string>& names) const {
  std::optional<RegistryHive::ValueSet> values;
  if (key_)
    values = hive_.ReadValues(root_, currentPath_, names);
  if (!values)
    values.emplace(names.size());
  return std::move(*values);
}

void TRegistry::FailWrite(std::string_view name) const {
  const std::optional<std::string> holder = hive_.HeldBy();
  if (!holder)
    throw SetDataFailure(name);
  throw ERegistryBusy("The game's settings are in use by another program" +
                      (holder->empty() ? std::string() : ", " + *holder) +
                      ", so nothing was changed. Close that program or wait until it has "
                      "finished, then try again.");
}

void TRegistry::WriteString(std::string_view name, std::string_view value) {
  if (!key_)
    throw SetDataFailure(name);
  if (!key_->SetValue(name, TextData(value)))
    FailWrite(name);
}

void TRegistry::WriteInteger(std::string_view name, std::int32_t value) {
  if (!key_)
    throw SetDataFailure(name);
  if (!key_->SetValue(name, IntegerData(value)))
    FailWrite(name);
}

void TRegistry::WriteValues(std::string_view path, bool canCreate,
                            const std::vector<NamedValue>& values) {
  if (values.empty())
    return;
  const std::optional<std::size_t> refused =
      hive_.WriteValues(root_, FullPath(path), canCreate, values);
  if (refused)
    FailWrite(values[*refused < values.size() ? *refused : 0].name);
}

std::optional<RegistryValue> TRegistry::GetData(std::string_view name) const {
  return key_ ? key_->QueryValue(name) : std::nullopt;
}

bool TRegistry::PutData(std::string_view name, const RegistryValue& value) {
  return key_ && key_->SetValue(name, value);
}
