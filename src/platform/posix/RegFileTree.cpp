#include "platform/posix/RegFileTree.h"

#include "platform/TextCase.h"

RegFileKey* RegFileKey::Child(std::string_view childName) {
  if (childIndex_.size() != children.size()) {
    childIndex_.clear();
    for (std::size_t i = 0; i < children.size(); ++i)
      childIndex_.emplace(UpperAsciiCopy(children[i].name), i);
  }
  const auto found = childIndex_.find(UpperAsciiCopy(childName));
  return found == childIndex_.end() ? nullptr : &children[found->second];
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
      key->childIndex_.emplace(UpperAsciiCopy(part), key->children.size());
      child = &key->children.emplace_back();
      child->name = part;
    }
    key = child;
  }
  return *key;
}

const RegistryValue* RegFileKey::Value(std::string_view valueName) const {
  for (const auto& [storedName, value] : values) {
    if (SameTextAscii(storedName, valueName))
      return &value;
  }
  return nullptr;
}

void RegFileKey::SetValue(std::string_view valueName, RegistryValue value) {
  for (auto& [storedName, stored] : values) {
    if (SameTextAscii(storedName, valueName)) {
      stored = std::move(value);
      return;
    }
  }
  values.emplace_back(std::string(valueName), std::move(value));
}

std::vector<std::string> SplitKeyPath(std::string_view path) {
  std::vector<std::string> parts;
  while (!path.empty()) {
    const std::size_t cut = path.find('\\');
    const std::string_view part = path.substr(0, cut);
    if (!part.empty())
      parts.emplace_back(part);
    if (cut == std::string_view::npos)
      break;
    path.remove_prefix(cut + 1);
  }
  return parts;
}
