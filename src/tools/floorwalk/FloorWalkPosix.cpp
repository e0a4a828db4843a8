// The Linux floor: each folder opened relative to its parent's descriptor, read whole with
// getdents64 in large blocks, its names sorted in NTFS order; nothing else.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "platform/posix/LinuxDirent64.h"
#include "platform/rules/WindowsFileName.h"
#include "tools/floorwalk/FloorWalk.h"

namespace {

constexpr std::size_t kMaxPattern = 259;

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0)
      ::close(fd_);
  }
  int Get() const { return fd_; }

 private:
  int fd_;
};

class PosixPending : public PendingFolder {
 public:
  // `pathLength`: the length of the folder's Windows path, ending in a backslash.
  PosixPending(std::shared_ptr<Descriptor> parent, std::string name, std::size_t pathLength)
      : parent_(std::move(parent)), name_(std::move(name)), pathLength_(pathLength) {}

  void List(WalkCounts& counts, std::vector<std::unique_ptr<PendingFolder>>& below) override {
    const int fd = ::openat(parent_ ? parent_->Get() : AT_FDCWD, name_.c_str(),
                            O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    parent_.reset();
    if (fd < 0)
      return;
    auto self = std::make_shared<Descriptor>(fd);
    ++counts.folders;
    alignas(LinuxDirent64) static thread_local char block[64 * 1024];
    std::vector<std::string_view> names;
    std::string buffer;  // the names of one folder, one after the other
    std::vector<std::pair<std::size_t, bool>> entries;
    for (;;) {
      const long size = ::syscall(SYS_getdents64, fd, block, sizeof block);
      if (size <= 0)
        break;
      for (long at = 0; at < size;) {
        const auto* entry = reinterpret_cast<const LinuxDirent64*>(block + at);
        at += entry->d_reclen;
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
          continue;
        bool folder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
          struct stat info {};
          folder = ::fstatat(fd, name, &info, 0) == 0 && S_ISDIR(info.st_mode);
        }
        entries.emplace_back(buffer.size(), folder);
        buffer.append(name, std::strlen(name) + 1);
      }
    }
    for (const auto& [offset, folder] : entries)
      names.emplace_back(buffer.data() + offset);
    std::vector<std::size_t> order(entries.size());
    for (std::size_t i = 0; i < order.size(); ++i)
      order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return NtfsNameLess(names[a], names[b]); });
    for (const std::size_t i : order) {
      if (entries[i].second) {
        // As the search, no folder whose listing pattern would pass what Windows allows: this
        // also ends a descent through links that loop.
        const std::size_t length = pathLength_ + names[i].size() + 1;
        if (length + 3 <= kMaxPattern)
          below.push_back(std::make_unique<PosixPending>(self, std::string(names[i]), length));
      } else {
        ++counts.files;
        if (IsInstallationFile(names[i].data(), names[i].size()))
          ++counts.matches;
      }
    }
  }

 private:
  std::shared_ptr<Descriptor> parent_;
  std::string name_;
  std::size_t pathLength_;
};

}  // namespace

const char* ListingWays() {
  return "getdents";
}

std::unique_ptr<PendingFolder> StartFolder(const std::string& way, const std::string& folder,
                                           std::string& problem) {
  if (!way.empty() && way != "getdents") {
    problem = "no listing way '" + way + "' here (" + ListingWays() + ")";
    return nullptr;
  }
  // The folder stands for C:\ and its own path is three characters long.
  return std::make_unique<PosixPending>(nullptr, folder, 3);
}
