#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <string_view>

#include "platform/seams/ProfileReader.h"

// INI files that one test writes for a profile reader, in a folder of the test's own.
class ProfileFiles {
 public:
  virtual ~ProfileFiles() = default;
  virtual ProfileReader& Reader() = 0;
  // Writes `bytes` as the file `name`; the file's Windows path.
  virtual std::string Write(std::string_view name, std::string_view bytes) = 0;
  // The Windows path of the test's folder, which holds no file of its own.
  virtual std::string Folder() const = 0;
  // Writes a file that cannot be opened; its Windows path, empty when the backend cannot.
  virtual std::string WriteUnreadable(std::string_view name, std::string_view bytes) = 0;
};

// One profile reader under test, with the cases in which it is known to differ from Windows.
struct ProfileBackend {
  std::string name;
  std::function<std::unique_ptr<ProfileFiles>()> make;
  std::set<std::string> knownDifferences;
};

inline std::ostream& operator<<(std::ostream& out, const ProfileBackend& backend) {
  return out << backend.name;
}

inline std::string ProfileBackendName(const testing::TestParamInfo<ProfileBackend>& info) {
  return info.param.name;
}

class ProfileConformance : public testing::TestWithParam<ProfileBackend> {
 protected:
  void SetUp() override { files = GetParam().make(); }

  bool KnownDifference(const std::string& name) const {
    return GetParam().knownDifferences.count(name) != 0;
  }

  std::unique_ptr<ProfileFiles> files;
};
