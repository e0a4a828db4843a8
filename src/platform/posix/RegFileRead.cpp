#include "platform/posix/RegFileRead.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/posix/RegFileError.h"

namespace fs = std::filesystem;

namespace {

FileStamp StampOf(const struct stat& info) {
  return {info.st_dev,          info.st_ino,         info.st_size,        info.st_mtim.tv_sec,
          info.st_mtim.tv_nsec, info.st_ctim.tv_sec, info.st_ctim.tv_nsec};
}

}  // namespace

bool DescribeRegFile(OpenedRegFile& opened) {
  struct stat info;
  if (::fstat(opened.fd.Get(), &info) != 0)
    return false;
  opened.stamp = StampOf(info);
  opened.mode = info.st_mode;
  return true;
}

void ReportRegFileFailure(const std::string& what, int error) {
  std::fprintf(stderr, "duarelle: %s: %s\n", what.c_str(), std::strerror(error));
}

std::optional<OpenedRegFile> OpenRegFile(const fs::path& file) {
  const auto failure = [&file](const std::string& what, int error) {
    ReportRegFileFailure("cannot open " + file.string() + " for reading", error);
    return RegistryFileError("Registry file '" + file.string() + "': " + what);
  };
  // Not blocking: a named pipe in the file's place must not hang the program.
  OpenedRegFile opened{Descriptor(OpenUninterrupted(file.c_str(), O_RDONLY | O_NONBLOCK)), {}, 0};
  if (!opened.fd.Valid() || !DescribeRegFile(opened)) {
    const int error = errno;
    if (error == ENOENT)
      return std::nullopt;
    throw failure(std::string("cannot open it: ") + std::strerror(error), error);
  }
  if (!S_ISREG(opened.mode))
    throw failure("it is not a regular file", EINVAL);
  return opened;
}

void ReadRegFile(const OpenedRegFile& opened, const fs::path& file,
                 const std::function<void(std::string_view block)>& take) {
  std::vector<char> buffer(1 << 20);
  for (off_t offset = 0;;) {
    const ssize_t got = ::pread(opened.fd.Get(), buffer.data(), buffer.size(), offset);
    if (got < 0 && errno == EINTR)
      continue;
    if (got < 0) {
      const int error = errno;
      ReportRegFileFailure("cannot read " + file.string(), error);
      throw RegistryFileError("Registry file '" + file.string() +
                              "': cannot read it: " + std::strerror(error));
    }
    if (got == 0)
      return;
    take(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
    offset += got;
  }
}

std::string ReadRegFile(const OpenedRegFile& opened, const fs::path& file) {
  std::string text;
  text.reserve(static_cast<std::size_t>(opened.stamp.size));
  ReadRegFile(opened, file, [&text](std::string_view block) { text.append(block); });
  return text;
}

fs::path FolderOf(const fs::path& file) {
  const fs::path folder = file.parent_path();
  return folder.empty() ? "." : folder;
}
