#pragma once

#include <memory>
#include <string_view>

#include "platform/seams/FileSystem.h"

// The drives as Windows itself lists and reads them (FindFirstFileA, CreateFileA).
class Win32FileSystem : public FileSystem {
 public:
  std::unique_ptr<DirectoryListing> List(std::string_view pattern, int wanted) override;
  std::unique_ptr<ByteStream> OpenRead(std::string_view path) override;
};
