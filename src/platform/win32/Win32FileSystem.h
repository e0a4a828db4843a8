#pragma once

#include <memory>
#include <string_view>

#include "platform/seams/FileSystem.h"

// The drives as Windows itself reads them (NtQueryDirectoryFile or FindFirstFileExA, CreateFileA).
class Win32FileSystem : public FileSystem {
 public:
  std::unique_ptr<ByteStream> OpenRead(std::string_view path) override;
  // A folder is read in one listing of its basic entry data in large fetches; reparse points
  // are marked, and a folder's identity is its volume serial number and file id (under Wine,
  // its path with every link resolved).
  std::unique_ptr<SearchFolder> OpenFolder(SearchFolder* parent, std::string_view name,
                                           std::string_view path,
                                           bool throughLink = false) override;
  std::optional<FolderIdentity> IdentityOf(std::string_view path) override;
  bool ReadsConcurrently() const override { return true; }
  // What the storage driver of C: says of seek penalties; nothing where it says nothing.
  std::optional<bool> SeekPenalty() const override;
  // Under Wine, whose server answers every open and listing of every thread in turn: the count
  // measured fastest there (README, Performance).
  std::optional<unsigned> MostReaders() const override;
};
