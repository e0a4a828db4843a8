#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/seams/RegistryHive.h"

// The registry file on disk: whole-file reads, atomic and durable replacement, the lock that
// orders read-modify-write cycles between processes, and the reasons of failures, which are
// said on standard error (the program's error box keeps the registry's own message).

// Says on standard error, after the program's name, what failed and the system's reason.
void ReportRegFileFailure(const std::string& what, int error);

// An open file descriptor, closed on destruction.
class Descriptor {
 public:
  Descriptor() = default;
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(Descriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  Descriptor& operator=(Descriptor&& other) noexcept;
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor();

  int Get() const { return fd_; }
  bool Valid() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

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

// Where a write of `file` goes: the file itself, or the file that a symbolic link (or a chain
// of them) names, which may not exist yet; the link itself stays. Nothing when a link cannot
// be followed or belongs to another user (reported).
std::optional<std::filesystem::path> WriteTarget(const std::filesystem::path& file);

// How a write waits for another process's lock.
using RegFileWait = RegistryWait;

// An exclusive lock on the folder that holds the file being written. The folder is opened for
// reading only, so any user who may read it may lock it, and a write's rename does not replace
// it. With `makeWhenMissing`, a missing folder is made first, private to the user. While another
// process holds the lock it waits as `wait` says; when it gives up, it is not held, and standard
// error says that `file` is in use by another program and, where the system tells, by which.
class RegFileLock {
 public:
  RegFileLock(const std::filesystem::path& folder, bool makeWhenMissing,
              const std::filesystem::path& file = {}, const RegFileWait& wait = {});

  bool Held() const { return held_; }
  // Whether the lock was not had because another process kept it past the wait, and who that is
  // where the system tells ("" where it does not).
  bool GaveUp() const { return gaveUp_; }
  const std::string& Holder() const { return holder_; }
  // The folder's handle.
  int Folder() const { return fd_.Get(); }
  // Puts the folder's entries (a rename into it) on disk.
  bool SyncFolder() const;

 private:
  std::filesystem::path folder_;
  Descriptor fd_;
  bool held_ = false;
  bool gaveUp_ = false;
  std::string holder_;
};

// The folder a file is in ("." for a bare name).
std::filesystem::path FolderOf(const std::filesystem::path& file);

// What makes a file's text: hands it piece by piece to the function it is given, and gives false
// as soon as that function does.
using RegFileText = std::function<bool(const std::function<bool(std::string_view)>& put)>;

// Replaces `target` with `text` so that a crash at any moment leaves either the old or the new
// file in full, and the new one is on disk on return. Under `lock`, on `target`'s folder.
// Returns the new file, or nothing when the write failed (reported).
std::optional<OpenedRegFile> ReplaceRegFile(const std::filesystem::path& target,
                                            const RegFileText& text, const RegFileLock& lock);

// Puts a file that a write leaves as it is on disk, with the rename that made it (another
// process may have crashed before it did); nothing to do for a file known to be there.
bool SyncRegFile(OpenedRegFile& file, const std::filesystem::path& target, const RegFileLock& lock);
