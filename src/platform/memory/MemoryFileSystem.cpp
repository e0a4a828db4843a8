/*
 * Keeps a drive as a tree of nodes. The set-up calls change it through Make, which takes links as
 * they stand, while opening and identifying go through Resolve, which follows them. A search
 * folder refers to its node and reads the children on demand; a file stream gets a copy of the
 * contents. Set-up takes no lock, so it must not run while another thread reads. AddFile and
 * AddLink destroy the children of the entry they replace, so no search folder may still be in use
 * on those.
 */
#include "platform/memory/MemoryFileSystem.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/rules/DrivePath.h"
#include "platform/rules/Wildcard.h"  // SameFileName

namespace {
// More links than this in a row, or within each other's targets, lead nowhere.
constexpr int kMaxLinkHops = 32;
constexpr std::size_t kNever = std::numeric_limits<std::size_t>::max();
}  // namespace

// The defaults describe a plain folder, which is all the root needs. Children are held by pointer,
// so a node keeps its address when siblings are added; identities and open folders rely on that.
struct MemoryFileSystem::Node {
  std::string name;
  int attributes = faDirectory;
  bool folder = true;
  bool link = false;
  std::string target;
  std::string contents;
  std::int64_t version = 0;  // raised by every change of the contents
  bool refused = false;
  std::size_t failAfter = kNever;
  std::vector<std::unique_ptr<Node>> children;

  Node* Child(std::string_view childName) const {
    for (const auto& child : children) {
      if (SameFileName(child->name, childName))
        return child.get();
    }
    return nullptr;
  }
};

namespace {

// Reads its own copy, so that the file may change while it is open.
class MemoryStream : public ByteStream {
 public:
  MemoryStream(std::string data, FileVersion stamp) : data_(std::move(data)), stamp_(stamp) {}
  std::optional<FileVersion> Version() const override { return stamp_; }
  std::size_t Read(char* buffer, std::size_t size) override {
    // read_ never passes the end, so the subtraction cannot wrap. Ten bytes read through a buffer
    // of 4 come as 4, 4, 2 and then 0.
    const std::size_t count = std::min(size, data_.size() - read_);
    std::copy_n(data_.data() + read_, count, buffer);
    read_ += count;
    return count;
  }

 private:
  std::string data_;
  std::size_t read_ = 0;
  FileVersion stamp_;
};

}  // namespace

MemoryFileSystem::MemoryFileSystem()
    : root_(std::make_unique<Node>()), counts_(std::make_shared<Counts>()) {}
MemoryFileSystem::~MemoryFileSystem() = default;

// Walks down from the root and replaces each link, the last one included, by what its target
// resolves to. An empty element list gives the root itself. A file is accepted only as the last
// element.
MemoryFileSystem::Node* MemoryFileSystem::Resolve(std::string_view path, int depth) const {
  const auto elements = DriveElements(path);
  if (!elements || depth > kMaxLinkHops)
    return nullptr;
  Node* node = root_.get();
  for (std::string_view element : *elements) {
    if (!node->folder)
      return nullptr;
    node = node->Child(element);
    int hops = 0;
    while (node && node->link) {
      if (++hops > kMaxLinkHops)
        return nullptr;
      // Each nested target raises the depth, which ends a loop: a link to itself is tried again at
      // depths 1 to 32 and gives null at 33.
      node = Resolve(node->target, depth + 1);
    }
    if (!node)
      return nullptr;
  }
  return node;
}

// Does not follow links, so a path ending in a link gives the link's own node, which the caller
// can turn into something else. The folder flag decides the kind of a newly made last element; an
// existing one keeps its kind.
MemoryFileSystem::Node* MemoryFileSystem::Make(std::string_view path, bool folder) {
  const auto elements = DriveElements(path);
  if (!elements || elements->empty())
    throw std::invalid_argument("not a path below C:\\: " + std::string(path));
  Node* node = root_.get();
  for (std::size_t i = 0; i < elements->size(); ++i) {
    const bool last = i + 1 == elements->size();
    Node* child = node->Child((*elements)[i]);
    if (!child) {
      auto made = std::make_unique<Node>();
      made->name = std::string((*elements)[i]);
      made->folder = !last || folder;
      made->attributes = made->folder ? faDirectory : faArchive;
      child = made.get();
      node->children.push_back(std::move(made));
    }
    // Everything before an existing file existed too, so nothing has been made yet when this
    // throws.
    if (!last && !child->folder)
      throw std::invalid_argument("a file is in the way: " + std::string(path));
    node = child;
  }
  return node;
}

void MemoryFileSystem::AddFolder(std::string_view path, int attributes) {
  Node* node = Make(path, true);
  node->folder = true;
  node->link = false;
  node->attributes = attributes | faDirectory;
}

void MemoryFileSystem::AddFile(std::string_view path, std::string contents, int attributes) {
  Node* node = Make(path, false);
  node->folder = false;
  node->link = false;
  node->children.clear();
  node->attributes = attributes & ~faDirectory;
  node->contents = std::move(contents);
  // A replaced file keeps its node, so this count is what tells new contents of equal length from
  // the old.
  ++node->version;
}

void MemoryFileSystem::AddLink(std::string_view path, std::string_view target, int attributes) {
  Node* node = Make(path, true);
  node->link = true;
  node->target = std::string(target);
  node->children.clear();
  node->attributes = attributes | faDirectory;
}

void MemoryFileSystem::SetAttributes(std::string_view path, int attributes) {
  // A missing entry is made here as an empty file.
  Node* node = Make(path, false);
  node->attributes = node->folder ? (attributes | faDirectory) : (attributes & ~faDirectory);
}

void MemoryFileSystem::RefuseListing(std::string_view folder) {
  Make(folder, true)->refused = true;
}

void MemoryFileSystem::RefuseReading(std::string_view file) {
  Make(file, false)->refused = true;
}

void MemoryFileSystem::FailListingAfter(std::string_view folder, std::size_t count) {
  Make(folder, true)->failAfter = count;
}

void MemoryFileSystem::Read(const Node& folder, FolderEntries& entries) const {
  const auto add = [&](std::string_view name, int attributes) {
    // The dot entries count too: with a limit of 3, a folder lists ".", ".." and its first child.
    if (entries.Count() >= folder.failAfter)
      return false;
    entries.Add(name, attributes);
    return true;
  };
  if (&folder != root_.get() && !(add(".", faDirectory) && add("..", faDirectory)))
    return;
  for (const auto& child : folder.children) {
    if (child->link) {
      const Node* target = Resolve(child->target);
      if (!target || !target->folder)
        continue;
    }
    if (!add(child->name, child->attributes | (child->link ? faSymLink : 0)))
      return;
  }
}

// A folder read for the drive search; its listing is open only while it is read.
class MemoryFileSystem::Folder : public SearchFolder {
 public:
  Folder(const MemoryFileSystem& drive, const Node& node) : drive_(drive), node_(node) {}

  bool Read(FolderEntries& entries) override {
    entries.Clear();
    if (node_.refused)
      return false;
    // The named object keeps the listing counted until the return; a refused folder is not
    // counted.
    const OpenListing open(*drive_.counts_);
    drive_.Read(node_, entries);
    return true;
  }
  std::optional<FolderIdentity> Identity() const override {
    // A folder reached directly or through a link is the same node, so both ways give one
    // identity.
    return FolderIdentity{0, reinterpret_cast<std::uintptr_t>(&node_)};
  }

 private:
  const MemoryFileSystem& drive_;
  const Node& node_;
};

// Looks at the full path alone. A folder that refuses its listing still opens; the refusal shows
// in Read.
std::unique_ptr<SearchFolder> MemoryFileSystem::OpenFolder(SearchFolder*, std::string_view,
                                                           std::string_view path, bool) {
  if (path.size() > MaxPathLength)
    return nullptr;
  const Node* node = Resolve(path);
  if (!node || !node->folder)
    return nullptr;
  return std::make_unique<Folder>(*this, *node);
}

std::optional<FolderIdentity> MemoryFileSystem::IdentityOf(std::string_view path) {
  const Node* node = Resolve(path);
  if (!node || !node->folder)
    return std::nullopt;
  return FolderIdentity{0, reinterpret_cast<std::uintptr_t>(node)};
}

std::unique_ptr<ByteStream> MemoryFileSystem::OpenRead(std::string_view path) {
  if (path.size() > MaxPathLength)
    return nullptr;
  const Node* node = Resolve(path);
  if (!node || node->folder || node->refused)
    return nullptr;
  return std::make_unique<MemoryStream>(
      node->contents, FileVersion{0, reinterpret_cast<std::uintptr_t>(node), node->contents.size(),
                                  node->version, 0});
}
