#include "platform/memory/MemoryHive.h"

#include <utility>

#include "platform/rules/TextCase.h"

struct MemoryHive::Node {
  std::string name;
  std::vector<std::unique_ptr<Node>> children;
  std::vector<std::pair<std::string, RegistryValue>> values;

  Node* Child(std::string_view childName) const {
    for (const auto& child : children) {
      if (SameTextAscii(child->name, childName))
        return child.get();
    }
    return nullptr;
  }
  // The pointer leads into the vector, so it holds only until a value is added or removed.
  RegistryValue* FindValue(std::string_view valueName) {
    for (auto& [storedName, value] : values) {
      if (SameTextAscii(storedName, valueName))
        return &value;
    }
    return nullptr;
  }
};

// Resolves its path on every call, so it sees the hive as it is now.
class MemoryHive::Key : public RegistryKey {
 public:
  Key(MemoryHive& hive, RegistryRoot root, std::string path)
      : hive_(hive), root_(root), path_(std::move(path)) {}

  std::optional<RegistryValue> QueryValue(std::string_view name) const override {
    return hive_.Value(path_, name, root_);
  }
  bool SetValue(std::string_view name, const RegistryValue& value) override {
    return hive_.Write(root_, path_, name, value);
  }

 private:
  MemoryHive& hive_;
  RegistryRoot root_;
  std::string path_;
};

namespace {

// Empty pieces are dropped, so \Software\\App gives Software and App. The parts are views into the
// caller's text and must not outlive it.
std::vector<std::string_view> SplitPath(std::string_view path) {
  std::vector<std::string_view> parts;
  while (!path.empty()) {
    const std::size_t cut = path.find('\\');
    const std::string_view part = path.substr(0, cut);
    if (!part.empty())
      parts.push_back(part);
    // Without this stop, npos + 1 would wrap to 0, nothing would be removed and the loop would not
    // end.
    if (cut == std::string_view::npos)
      break;
    path.remove_prefix(cut + 1);
  }
  return parts;
}

// Refusals are stored and looked up in this one form, so Software\\App and \software\app both
// match as SOFTWARE\APP.
std::string Normalised(std::string_view path) {
  std::string joined;
  for (std::string_view part : SplitPath(path)) {
    if (!joined.empty())
      joined += '\\';
    joined += UpperAsciiCopy(part);
  }
  return joined;
}

}  // namespace

MemoryHive::MemoryHive() = default;
MemoryHive::~MemoryHive() = default;
MemoryHive::MemoryHive(MemoryHive&&) noexcept = default;
MemoryHive& MemoryHive::operator=(MemoryHive&&) noexcept = default;

// An empty path gives the root's own node, or null while nothing has been made under that root.
MemoryHive::Node* MemoryHive::Find(RegistryRoot root, std::string_view path) const {
  const auto rootNode = roots_.find(root);
  if (rootNode == roots_.end())
    return nullptr;
  Node* node = rootNode->second.get();
  for (std::string_view part : SplitPath(path)) {
    node = node->Child(part);
    if (!node)
      return nullptr;
  }
  return node;
}

MemoryHive::Node* MemoryHive::Make(RegistryRoot root, std::string_view path, bool honourRefusals) {
  // The slot must be filled before the Find below, which follows the pointer without a check.
  std::unique_ptr<Node>& rootNode = roots_[root];
  if (!rootNode)
    rootNode = std::make_unique<Node>();
  // A refusal bars only a key that does not exist yet, and only that exact path: one for
  // Software\App still lets Software\App\Sub be made, and Software\App along with it.
  if (honourRefusals && root == RegistryRoot::LocalMachine && !Find(root, path) &&
      Refused(refuseCreate_, path)) {
    return nullptr;
  }
  Node* node = rootNode.get();
  for (std::string_view part : SplitPath(path)) {
    Node* child = node->Child(part);
    if (!child) {
      node->children.push_back(std::make_unique<Node>());
      child = node->children.back().get();
      child->name = std::string(part);
    }
    node = child;
  }
  return node;
}

bool MemoryHive::Refused(const std::set<std::string>& refusals, std::string_view path) const {
  return refusals.count(Normalised(path)) != 0;
}

// A request is counted before its outcome is known, those from WriteValues included. A refusal of
// writes does not stop a key from opening; it shows when a value is set.
std::unique_ptr<RegistryKey> MemoryHive::OpenKey(RegistryRoot root, std::string_view path,
                                                 bool create) {
  ++openCount_;
  const bool localMachine = root == RegistryRoot::LocalMachine;
  Node* node = create ? Make(root, path, true) : Find(root, path);
  if (!node)
    return nullptr;
  if (localMachine && Refused(refuseFullAccess_, path))
    return nullptr;
  return std::make_unique<Key>(*this, root, std::string(path));
}

std::optional<std::size_t> MemoryHive::WriteValues(RegistryRoot root, std::string_view path,
                                                   bool create,
                                                   const std::vector<NamedValue>& values) {
  if (!OpenKey(root, path, create))
    return 0;
  // Checked before the first value, so a refused list leaves none of its values stored. Past this
  // point the key exists and Write has no reason to fail, so its result is not looked at.
  if (root == RegistryRoot::LocalMachine && Refused(refuseWrites_, path))
    return 0;
  const std::string key(path);
  for (const NamedValue& value : values)
    Write(root, key, value.name, value.value);
  return std::nullopt;
}

std::optional<RegistryHive::ValueSet> MemoryHive::ReadValues(
    RegistryRoot root, std::string_view path, const std::vector<std::string>& names) {
  ++openCount_;
  const Node* node = Find(root, path);
  if (!node || (root == RegistryRoot::LocalMachine && Refused(refuseFullAccess_, path)))
    return std::nullopt;
  ValueSet values;
  values.reserve(names.size());
  for (const std::string& name : names)
    values.push_back(Value(path, name, root));
  return values;
}

bool MemoryHive::Write(RegistryRoot root, const std::string& path, std::string_view name,
                       const RegistryValue& value) {
  Node* node = Find(root, path);
  if (!node)
    return false;
  if (root == RegistryRoot::LocalMachine && Refused(refuseWrites_, path))
    return false;
  // An overwritten value keeps its place and the letter case of its stored name, while the log
  // takes the caller's spelling.
  if (RegistryValue* existing = node->FindValue(name)) {
    *existing = value;
  } else {
    node->values.emplace_back(std::string(name), value);
  }
  writeLog_.push_back(path + "\\" + std::string(name));
  return true;
}

void MemoryHive::CreateKey(std::string_view path, RegistryRoot root) {
  Make(root, path, false);
}

void MemoryHive::PutValue(std::string_view path, std::string_view name, RegistryValue value,
                          RegistryRoot root) {
  // Make returns null only for a refusal, which is not asked for here.
  Node* node = Make(root, path, false);
  if (RegistryValue* existing = node->FindValue(name)) {
    *existing = std::move(value);
  } else {
    node->values.emplace_back(std::string(name), std::move(value));
  }
}

void MemoryHive::PutString(std::string_view path, std::string_view name, std::string_view text) {
  std::string data(text);
  // The ending zero byte is part of the raw data, so the text abc is stored as 4 bytes.
  data.push_back('\0');
  PutValue(path, name, {RegType::Sz, std::move(data)});
}

void MemoryHive::PutInteger(std::string_view path, std::string_view name, std::int32_t number) {
  const auto bits = static_cast<std::uint32_t>(number);
  std::string data(4, '\0');
  // Lowest byte first: 258 is stored as 02 01 00 00 and -1 as four FF bytes.
  for (std::size_t i = 0; i < 4; ++i)
    data[i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
  PutValue(path, name, {RegType::Dword, std::move(data)});
}

void MemoryHive::RemoveValue(std::string_view path, std::string_view name, RegistryRoot root) {
  if (Node* node = Find(root, path)) {
    std::erase_if(node->values,
                  [&](const auto& entry) { return SameTextAscii(entry.first, name); });
  }
}

void MemoryHive::RemoveKey(std::string_view path, RegistryRoot root) {
  const std::size_t cut = path.rfind('\\');
  // A path without a backslash names a key directly under the root. Erasing the child takes its
  // whole subtree and its values along.
  Node* parent =
      Find(root, cut == std::string_view::npos ? std::string_view{} : path.substr(0, cut));
  if (!parent)
    return;
  const std::string_view leaf = cut == std::string_view::npos ? path : path.substr(cut + 1);
  std::erase_if(parent->children,
                [&](const auto& child) { return SameTextAscii(child->name, leaf); });
}

bool MemoryHive::KeyExists(std::string_view path, RegistryRoot root) const {
  return Find(root, path) != nullptr;
}

// Gives a copy of the value, and nothing for a missing key as well as a missing value.
std::optional<RegistryValue> MemoryHive::Value(std::string_view path, std::string_view name,
                                               RegistryRoot root) const {
  Node* node = Find(root, path);
  if (!node)
    return std::nullopt;
  if (RegistryValue* value = node->FindValue(name))
    return *value;
  return std::nullopt;
}

// A missing key gives an empty list. A value removed and written again moves to the end.
std::vector<std::string> MemoryHive::ValueNames(std::string_view path, RegistryRoot root) const {
  std::vector<std::string> names;
  if (Node* node = Find(root, path)) {
    for (const auto& entry : node->values)
      names.push_back(entry.first);
  }
  return names;
}

void MemoryHive::RefuseCreate(std::string_view path) {
  refuseCreate_.insert(Normalised(path));
}
void MemoryHive::RefuseFullAccess(std::string_view path) {
  refuseFullAccess_.insert(Normalised(path));
}
void MemoryHive::RefuseWrites(std::string_view path) {
  refuseWrites_.insert(Normalised(path));
}
