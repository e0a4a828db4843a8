#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// Attribute bits of a directory entry, valued as the toolkit values them.
inline constexpr int faReadOnly = 1;
inline constexpr int faHidden = 2;
inline constexpr int faSysFile = 4;
inline constexpr int faVolumeID = 8;
inline constexpr int faDirectory = 16;
inline constexpr int faArchive = 32;
inline constexpr int faAnyFile = 63;

// The longest path or search pattern the drive accepts, without the terminating character.
inline constexpr std::size_t MaxPathLength = 259;

// One entry of a directory listing: its name as stored and its attribute bits.
struct DirectoryEntry {
  std::string name;
  int attributes = 0;
};

// An open directory listing. Closing it is destroying it.
class DirectoryListing {
 public:
  virtual ~DirectoryListing() = default;
  // Fills `entry` with the next entry in the file system's own order; false once no entry is
  // left or the next one cannot be read (the listing is then over).
  virtual bool Next(DirectoryEntry& entry) = 0;
};

// A file opened for reading. Closing it is destroying it.
class ByteStream {
 public:
  virtual ~ByteStream() = default;
  // Reads up to `size` bytes into `buffer`; the count read, 0 at the end or on a read failure.
  virtual std::size_t Read(char* buffer, std::size_t size) = 0;
};

// Drive C: as Windows paths see it ("C:\dir\name"). Every entry that matches is listed,
// whatever its attributes; leaving entries out by attribute is the caller's business.
class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Starts listing `pattern`, a full path whose last element may hold '*' and '?' (matched
  // without regard to letter case). Null when the listing cannot be started: the folder is
  // missing or refuses listing, the pattern is longer than MaxPathLength, or nothing matches.
  // `wanted` names the attribute bits the caller looks at: a backend may report the others as
  // clear where finding them costs extra work per entry (the read-only bit on Linux).
  virtual std::unique_ptr<DirectoryListing> List(std::string_view pattern,
                                                 int wanted = faAnyFile) = 0;
  // Opens the file at `path` for reading; null when it is missing, a folder, or unreadable.
  virtual std::unique_ptr<ByteStream> OpenRead(std::string_view path) = 0;
};
