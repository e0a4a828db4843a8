#include "platform/posix/RegFileTree.h"

// The pointer lies inside children, so it holds only until another child is added to this key.
RegFileKey* RegFileKey::Child(std::string_view childName) {
  const std::optional<std::size_t> found =
      childIndex_.Find(childName, children.size(),
                       [this](std::size_t i) -> const std::string& { return children[i].name; });
  return found ? &children[*found] : nullptr;
}

const RegFileKey* RegFileKey::Child(std::string_view childName) const {
  return const_cast<RegFileKey*>(this)->Child(childName);
}

RegFileKey* RegFileKey::Find(const std::vector<std::string>& path) {
  RegFileKey* key = this;
  for (const std::string& part : path) {
    key = key->Child(part);
    if (!key)
      return nullptr;
  }
  return key;
}

RegFileKey& RegFileKey::Make(const std::vector<std::string>& path) {
  RegFileKey* key = this;
  for (const std::string& part : path) {
    RegFileKey* child = key->Child(part);
    if (!child) {
      child = &key->children.emplace_back();
      // Named before any further lookup: the index hashes the name then and keeps that hash.
      child->name = part;
    }
    key = child;
  }
  return *key;
}

const RegistryValue* RegFileKey::Value(std::string_view valueName) const {
  const std::optional<std::size_t> found = ValuePosition(valueName);
  return found ? &values[*found].second : nullptr;
}

std::size_t RegFileKey::SetValue(std::string_view valueName, RegistryValue value) {
  if (const std::optional<std::size_t> found = ValuePosition(valueName)) {
    values[*found].second = std::move(value);
    return *found;
  }
  values.emplace_back(std::string(valueName), std::move(value));
  return values.size() - 1;
}

std::optional<std::size_t> RegFileKey::ValuePosition(std::string_view valueName) const {
  return valueIndex_.Find(valueName, values.size(),
                          [this](std::size_t i) -> const std::string& { return values[i].first; });
}

std::vector<std::string> SplitKeyPath(std::string_view path) {
  std::vector<std::string> parts;
  while (!path.empty()) {
    const std::size_t cut = path.find('\\');
    const std::string_view part = path.substr(0, cut);
    if (!part.empty())
      parts.emplace_back(part);
    // npos + 1 wraps to 0, so without this break the last part would be added forever.
    if (cut == std::string_view::npos)
      break;
    path.remove_prefix(cut + 1);
  }
  return parts;
}
