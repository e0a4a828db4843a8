#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/posix/Descriptor.h"

// The registry file read: which version of it is open, its bytes from one open file, and the
// reasons of failures, which are said on standard error (the program's error box keeps the
// registry's own message).

// Says on standard error, after the program's name, what failed and the system's reason.
void ReportRegFileFailure(const std::string& what, int error);

// What tells one version of a file from another: a write replaces the file (a new inode),
// an edit in place changes its size or times.
struct FileStamp {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  long long modifiedSeconds = 0;
  long modifiedNanoseconds = 0;
  long long changedSeconds = 0;
  long changedNanoseconds = 0;

  bool operator==(const FileStamp&) const = default;
};

// The registry file opened for reading. Keeping it open keeps its inode from passing to
// another file, so an equal stamp later means the same bytes.
struct OpenedRegFile {
  Descriptor fd;
  FileStamp stamp;
  mode_t mode = 0;
  // Known to be on disk, with the rename that made it: written or synced by this process.
  bool onDisk = false;

  // Whose mode grants nobody a write: read-only for everyone, root included.
  bool ReadOnly() const { return (mode & 0222) == 0; }
};

// The file opened for reading (through symbolic links); nothing when it does not exist.
// Throws RegistryFileError when it exists but cannot be opened.
std::optional<OpenedRegFile> OpenRegFile(const std::filesystem::path& file);

// The bytes of an opened file, from its start. Throws RegistryFileError naming `file`.
std::string ReadRegFile(const OpenedRegFile& opened, const std::filesystem::path& file);
// The same bytes handed to `take` block by block, in order.
void ReadRegFile(const OpenedRegFile& opened, const std::filesystem::path& file,
                 const std::function<void(std::string_view block)>& take);

// Fills in what fstat says of an opened file; false (errno set) when it cannot.
bool DescribeRegFile(OpenedRegFile& opened);

// The folder a file is in ("." for a bare name).
std::filesystem::path FolderOf(const std::filesystem::path& file);
