#include "tools/drivegen/DriveTree.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <string_view>
#include <unordered_set>

namespace {

constexpr int kMaxDepth = 14;
constexpr int kMinName = 8;
constexpr int kMaxName = 40;
// Room kept for the folder the tree is put in on a real drive ("C:\bench\") and for a file of
// the longest name in the deepest folder: "C:\" + 190 + "\" + 40 + 20 < 259.
constexpr std::size_t kMaxFolderPath = 190;

// splitmix64: the same numbers from the same seed on every compiler and library.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  std::size_t Below(std::size_t count) { return static_cast<std::size_t>(Next() % count); }
  int Between(int low, int high) { return low + static_cast<int>(Below(high - low + 1)); }
  bool Chance(double probability) {
    return static_cast<double>(Next() >> 11) * 0x1p-53 < probability;
  }

 private:
  std::uint64_t state_;
};

constexpr std::string_view kEdge = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr std::string_view kInner =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_()";
constexpr std::array<std::string_view, 10> kExtensions = {"txt", "dll", "exe", "dat", "ini",
                                                          "png", "cfg", "log", "bin", "xml"};

// A name Windows could hold: no blank or dot at either end, blanks and dots inside.
std::string Word(Random& random, int length) {
  std::string name;
  name.reserve(static_cast<std::size_t>(length));
  for (int i = 0; i < length; ++i) {
    const bool edge = i == 0 || i == length - 1;
    if (!edge && random.Chance(0.08))
      name += ' ';
    else if (!edge && random.Chance(0.05))
      name += '.';
    else
      name += (edge ? kEdge : kInner)[random.Below(edge ? kEdge.size() : kInner.size())];
  }
  return name;
}

std::string Lower(std::string text) {
  for (char& c : text)
    c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return text;
}

struct Builder {
  DriveTree tree;
  Random random;
  // "folder index/lower-cased name": names in one folder differ in more than letter case.
  std::unordered_set<std::string> taken;

  explicit Builder(std::uint64_t seed) : random(seed) { tree.folders.push_back({}); }

  bool Take(int folder, const std::string& name) {
    return taken.insert(std::to_string(folder) + '/' + Lower(name)).second;
  }
  std::string PathIn(int folder, const std::string& name) const {
    const std::string& above = tree.folders[static_cast<std::size_t>(folder)].path;
    return above.empty() ? name : above + '/' + name;
  }
  // The longest name that still keeps a folder's path within kMaxFolderPath; 0 when none does.
  int FolderRoom(int parent) const {
    const std::size_t used = tree.folders[static_cast<std::size_t>(parent)].path.size();
    const std::size_t separator = used == 0 ? 0 : 1;
    return used + separator + kMinName > kMaxFolderPath
               ? 0
               : static_cast<int>(
                     std::min<std::size_t>(kMaxName, kMaxFolderPath - used - separator));
  }
  bool AddFolder(int parent, const std::string& name) {
    const auto& above = tree.folders[static_cast<std::size_t>(parent)];
    if (above.depth >= kMaxDepth || !Take(parent, name))
      return false;
    tree.folders.push_back({parent, above.depth + 1, PathIn(parent, name)});
    return true;
  }
  bool AddFile(int folder, const std::string& name, std::string content = {}) {
    if (!Take(folder, name))
      return false;
    tree.files.push_back({folder, name, std::move(content)});
    return true;
  }
  // A folder for the next one: most often one of those made last, so branches grow deep as
  // installed programs do, else any folder, so the tree also grows broad.
  int PickParent() {
    for (;;) {
      const std::size_t made = tree.folders.size();
      const std::size_t index = random.Chance(0.6)
                                    ? made - 1 - random.Below(std::min<std::size_t>(made, 64))
                                    : random.Below(made);
      const int folder = static_cast<int>(index);
      if (tree.folders[index].depth < kMaxDepth && FolderRoom(folder) > 0)
        return folder;
    }
  }
  // The first folder made at `depth`, or at the deepest level there is when none is that deep.
  int FolderAtDepth(int depth) const {
    int best = 0;
    for (std::size_t i = 0; i < tree.folders.size(); ++i) {
      if (tree.folders[i].depth == depth)
        return static_cast<int>(i);
      if (tree.folders[i].depth > tree.folders[static_cast<std::size_t>(best)].depth)
        best = static_cast<int>(i);
    }
    return best;
  }
};

std::string IniText(std::size_t which) {
  switch (which % 3) {
    case 0:
      return "[KelLauncher]\r\nIp=broker.latino.skarrow.invalid\r\n";
    case 1:
      return "[KelLauncher]\r\nIp=broker.intl.skarrow.invalid\r\n";
    default:
      return "[KelLauncher]\r\nIp=BROKER.LATINO.SKARROW.INVALID\r\n";
  }
}

bool Fail(std::string& problem, const std::string& what, const std::string& path) {
  problem = what + " " + path + ": " + std::strerror(errno);
  return false;
}

}  // namespace

DriveTree MakeDriveTree(double scale, std::uint64_t seed) {
  Builder builder(seed);
  const auto folders = static_cast<std::size_t>(std::max(16.0, std::round(60000 * scale)));
  const auto files = static_cast<std::size_t>(std::max(16.0, std::round(600000 * scale)));
  const double hidden = std::max(3.0, 20 * scale) / static_cast<double>(folders);

  while (builder.tree.folders.size() < folders) {
    const int parent = builder.PickParent();
    // Short names are the more frequent, so that deep folders still fit under the path limit.
    const double shortness = builder.random.Chance(0.5) ? 1.0 : 0.3;
    const int room = builder.FolderRoom(parent);
    const int length = kMinName + static_cast<int>(builder.random.Below(
                                      static_cast<std::size_t>((room - kMinName) * shortness) + 1));
    std::string name = builder.random.Chance(hidden) ? "." + Word(builder.random, length - 1)
                                                     : Word(builder.random, length);
    builder.AddFolder(parent, name);
  }

  // A folder named like the INI file, a match below it, and names that come close.
  const int nearRoot = builder.FolderAtDepth(2);
  if (builder.AddFolder(nearRoot, "KelLauncher.INI")) {
    const int named = static_cast<int>(builder.tree.folders.size()) - 1;
    builder.AddFile(named, "kellauncher.INI", IniText(0));
    builder.tree.matches.push_back(builder.PathIn(named, "kellauncher.INI"));
  }
  builder.AddFile(nearRoot, "KelLauncher.INI.bak");
  builder.AddFile(nearRoot, "KelLauncher.IN");

  // A handful of INI files in mixed case, from the root to the deepest level.
  constexpr std::array<std::string_view, 8> kCases = {
      "KelLauncher.INI", "kellauncher.ini", "KELLAUNCHER.INI", "KelLauncher.ini",
      "kelLauncher.INI", "KELlauncher.Ini", "Kellauncher.INI", "kELLAUNCHER.inI"};
  for (std::size_t i = 0; i < kCases.size(); ++i) {
    const int folder = builder.FolderAtDepth(static_cast<int>(i) * 2);
    const std::string name(kCases[i]);
    if (builder.AddFile(folder, name, IniText(i)))
      builder.tree.matches.push_back(builder.PathIn(folder, name));
  }

  while (builder.tree.files.size() < files + builder.tree.matches.size() + 2) {
    const int folder = static_cast<int>(builder.random.Below(builder.tree.folders.size()));
    const int length = builder.random.Between(kMinName, kMaxName);
    const std::string_view extension = kExtensions[builder.random.Below(kExtensions.size())];
    builder.AddFile(folder, Word(builder.random, length - 4) + "." + std::string(extension));
  }
  return std::move(builder.tree);
}

bool WriteDriveTree(const DriveTree& tree, const std::string& root, std::string& problem) {
  if (::mkdir(root.c_str(), 0755) != 0 && errno != EEXIST)
    return Fail(problem, "cannot make", root);
  for (std::size_t i = 1; i < tree.folders.size(); ++i) {
    const std::string path = root + "/" + tree.folders[i].path;
    if (::mkdir(path.c_str(), 0755) != 0)
      return Fail(problem, "cannot make", path);
  }
  for (const DriveTree::File& file : tree.files) {
    const std::string& folder = tree.folders[static_cast<std::size_t>(file.folder)].path;
    const std::string path = root + "/" + (folder.empty() ? "" : folder + "/") + file.name;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
      return Fail(problem, "cannot make", path);
    const bool written =
        file.content.empty() || ::write(fd, file.content.data(), file.content.size()) ==
                                    static_cast<ssize_t>(file.content.size());
    if (::close(fd) != 0 || !written)
      return Fail(problem, "cannot write", path);
  }
  return true;
}
