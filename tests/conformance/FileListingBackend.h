#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "platform/seams/FileSystem.h"

// A drive on which a test builds its own tree. Paths given to it are relative to Base(), the
// Windows path of a folder made for the test ("C:\ft"), written with backslashes.
class FileTree {
 public:
  virtual ~FileTree() = default;
  virtual FileSystem& Drive() = 0;
  virtual std::string Base() const = 0;

  virtual void Folder(std::string_view path) = 0;
  virtual void File(std::string_view path, std::string_view contents = {}) = 0;
  // Attribute bits that the tree can give an entry besides those its name implies (a name
  // beginning with "." is hidden on Linux); false when the backend cannot give them.
  virtual bool SetAttributes(std::string_view path, int attributes) = 0;
  // A link at `path` to the folder `target` (relative to Base()); false when not supported.
  virtual bool Link(std::string_view path, std::string_view target) = 0;
  // The same, written as the way from the link's folder to the target where links can be (as
  // Wine's own links are): the default makes the same link as Link().
  virtual bool RelativeLink(std::string_view path, std::string_view target) {
    return Link(path, target);
  }
  // Makes the folder's reading fail at its start; false when the backend cannot.
  virtual bool RefuseListing(std::string_view path) = 0;
  // Makes the folders `first` and `second` the tops of two new file systems, in which the
  // folders made in the same order repeat each other's file indexes (as two fresh disks do);
  // false when the backend cannot here (the default).
  virtual bool TwoFileSystems(std::string_view /*first*/, std::string_view /*second*/) {
    return false;
  }
  // What `check` gives where a refused listing holds: here, or as another user where this
  // process may list any folder (as root); nothing when there is no such user.
  virtual std::optional<std::string> AsRefusedUser(const std::function<std::string()>& check) {
    return check();
  }

  std::string At(std::string_view path) const { return Base() + "\\" + std::string(path); }
};

// One drive backend under test: how its folders read and its files open.
struct FileListingBackend {
  std::string name;
  std::function<std::unique_ptr<FileTree>()> make;
  bool insertionOrder = false;  // lists entries in the order they were made
  bool ntfsOrder = false;       // lists entries in NTFS order, as Windows does
  bool rootDots = false;        // reads "." and ".." at the drive root too (the search skips them)
};

inline std::ostream& operator<<(std::ostream& out, const FileListingBackend& backend) {
  return out << backend.name;
}

inline std::string FileListingBackendName(const testing::TestParamInfo<FileListingBackend>& info) {
  return info.param.name;
}

class FileListingConformance : public testing::TestWithParam<FileListingBackend> {
 protected:
  void SetUp() override { tree = GetParam().make(); }

  std::unique_ptr<FileTree> tree;
};
