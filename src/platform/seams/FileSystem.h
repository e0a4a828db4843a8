#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Attribute bits of a directory entry, valued as the toolkit values them.
inline constexpr int faReadOnly = 1;
inline constexpr int faHidden = 2;
inline constexpr int faSysFile = 4;
inline constexpr int faVolumeID = 8;
inline constexpr int faDirectory = 16;
inline constexpr int faArchive = 32;
inline constexpr int faAnyFile = 63;
// A folder that is a link or a mount point (a reparse point); only folder reading reports it.
inline constexpr int faSymLink = 0x400;

// The longest path or search pattern the drive accepts, without the terminating character.
inline constexpr std::size_t MaxPathLength = 259;

// What tells one state of a file from another: which file it is, its size and when it was last
// changed. Two reads of a file of the same version read the same bytes.
struct FileVersion {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  std::uint64_t size = 0;
  std::int64_t modified = 0;  // in the backend's own units
  std::int64_t changed = 0;
  friend bool operator==(const FileVersion&, const FileVersion&) = default;
};

// A file opened for reading. Closing it is destroying it.
class ByteStream {
 public:
  virtual ~ByteStream() = default;
  // Reads up to `size` bytes into `buffer`; the count read, 0 at the end or on a read failure.
  virtual std::size_t Read(char* buffer, std::size_t size) = 0;
  // The file's version where the backend can tell it; nothing means it may have changed.
  virtual std::optional<FileVersion> Version() const { return std::nullopt; }
};

// Which files of a folder its reader wants: a test of their names.
class FileNameTest {
 public:
  virtual ~FileNameTest() = default;
  virtual bool Wants(std::string_view name) const = 0;
};

// Every entry of one folder as the drive search reads it. The names share one buffer, so that
// reading folder after folder into the same object allocates nothing per entry. A reader that
// wants only some files says so: the others are never kept (nor sorted), whichever drive lists
// them; folders are always kept.
class FolderEntries {
 public:
  FolderEntries() = default;
  explicit FolderEntries(const FileNameTest* wanted) : wanted_(wanted) {}
  void Clear() {
    names_.clear();
    entries_.clear();
  }
  // `index`: what the listing tells of the entry's identity (see SearchFolder::IdentityAsListed);
  // 0 where it tells nothing.
  void Add(std::string_view name, int attributes, std::uint64_t index = 0) {
    if ((attributes & faDirectory) == 0 && wanted_ && !wanted_->Wants(name))
      return;
    entries_.push_back({index, static_cast<std::uint32_t>(names_.size()),
                        static_cast<std::uint32_t>(name.size()), attributes});
    names_.append(name);
  }

  std::size_t Count() const { return entries_.size(); }
  std::string_view Name(std::size_t i) const {
    return std::string_view(names_).substr(entries_[i].offset, entries_[i].size);
  }
  int Attributes(std::size_t i) const { return entries_[i].attributes; }
  std::uint64_t Index(std::size_t i) const { return entries_[i].index; }
  // Puts the entries from `first` on in the order `less` gives their names.
  template <class Less>
  void Sort(std::size_t first, Less less);

 private:
  struct Entry {
    std::uint64_t index;
    std::uint32_t offset;
    std::uint32_t size;
    int attributes;
  };
  std::string names_;
  std::vector<Entry> entries_;
  const FileNameTest* wanted_ = nullptr;
};

// What tells one folder from every other on the machine, whatever path leads to it (device and
// inode; volume serial number and file index). `mark` is a further part where those two may
// repeat between file systems: two folders that differ in it are read as two.
struct FolderIdentity {
  std::uint64_t volume = 0;
  std::uint64_t index = 0;
  std::uint64_t mark = 0;
  friend bool operator==(const FolderIdentity&, const FolderIdentity&) = default;
};

// A folder opened for the drive search. The folders below it are opened through it while it is
// held; closing it is destroying it.
class SearchFolder {
 public:
  virtual ~SearchFolder() = default;
  // Reads every entry into `entries` (cleared first) in the file system's own order, "." and ".."
  // included but at the drive root, each with its attribute bits (the read-only bit may be left
  // clear where finding it costs extra work per entry), faSymLink set on links to folders where
  // the backend knows it. False when the listing cannot be started; a listing that fails on the
  // way keeps the entries read before.
  virtual bool Read(FolderEntries& entries) = 0;
  // The folder's identity where the backend can tell it from the open folder.
  virtual std::optional<FolderIdentity> Identity() const { return std::nullopt; }
  // The same, for a folder that the listing of the folder above gave `index` (0: none): a
  // backend whose listings tell the identities of the folders in them gives it from there,
  // without asking the file system again.
  virtual std::optional<FolderIdentity> IdentityAsListed(std::uint64_t index) const {
    static_cast<void>(index);
    return Identity();
  }
};

// Drive C: as Windows paths see it ("C:\dir\name"). A folder's reading gives every entry,
// whatever its attributes; leaving entries out by attribute is the caller's business.
class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Opens the file at `path` for reading; null when it is missing, a folder, or unreadable.
  virtual std::unique_ptr<ByteStream> OpenRead(std::string_view path) = 0;

  // Opens the folder `path` (a full path ending in a backslash) for the drive search. `parent`
  // is the folder above it, opened here and still held, and `name` its entry there; or null
  // (and `name` empty), and the folder is found by its path alone. `throughLink`: a link lies
  // on the way from where the search started. Null when the folder cannot be opened.
  virtual std::unique_ptr<SearchFolder> OpenFolder(SearchFolder* parent, std::string_view name,
                                                   std::string_view path,
                                                   bool throughLink = false) = 0;
  // The identity of the folder `path`; nothing when it cannot be told (the default). Asked
  // for the folders a link is found in, on links only.
  virtual std::optional<FolderIdentity> IdentityOf(std::string_view path);
  // Whether the drive may be read on several threads at once. By default it may not, so that a
  // drive that counts or stages what it is asked sees one call at a time, in search order.
  virtual bool ReadsConcurrently() const { return false; }
  // Whether reading the drive pays for each seek, as a rotating disk does; nothing when the
  // backend cannot tell.
  virtual std::optional<bool> SeekPenalty() const { return std::nullopt; }
  // The most threads that read the drive faster than fewer do, where the backend knows it from
  // measurement; nothing (the default) leaves it to the search.
  virtual std::optional<unsigned> MostReaders() const { return std::nullopt; }
};

template <class Less>
void FolderEntries::Sort(std::size_t first, Less less) {
  if (first >= entries_.size())
    return;
  std::sort(entries_.begin() + static_cast<std::ptrdiff_t>(first), entries_.end(),
            [&](const Entry& a, const Entry& b) {
              const std::string_view names(names_);
              return less(names.substr(a.offset, a.size), names.substr(b.offset, b.size));
            });
}
