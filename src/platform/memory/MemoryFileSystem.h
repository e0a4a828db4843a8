#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/seams/FileSystem.h"

// A drive C: held in memory: folders and files with attributes of their own, listed in the
// order they were added, file contents, folder links, and folders or files that refuse access.
// Paths are full Windows paths; letter case is ignored when finding an entry.
class MemoryFileSystem : public FileSystem {
 public:
  MemoryFileSystem();
  ~MemoryFileSystem() override;
  MemoryFileSystem(const MemoryFileSystem&) = delete;
  MemoryFileSystem& operator=(const MemoryFileSystem&) = delete;

  std::unique_ptr<ByteStream> OpenRead(std::string_view path) override;
  // Links are marked, and a folder's identity is its place in memory.
  std::unique_ptr<SearchFolder> OpenFolder(SearchFolder* parent, std::string_view name,
                                           std::string_view path,
                                           bool throughLink = false) override;
  std::optional<FolderIdentity> IdentityOf(std::string_view path) override;
  bool ReadsConcurrently() const override { return true; }

  // Setting up. Missing folders along the path are made as plain folders; an entry already
  // there keeps its place and takes the new attributes (and contents).
  void AddFolder(std::string_view path, int attributes = faDirectory);
  void AddFile(std::string_view path, std::string contents = {}, int attributes = faArchive);
  // A link at `path` that leads to the folder `target` (a full path, resolved when used); it is
  // listed as a folder, and not at all while its target is no folder.
  void AddLink(std::string_view path, std::string_view target, int attributes = faDirectory);
  // Gives an entry new attribute bits (a folder keeps its folder bit, a file never gets it).
  void SetAttributes(std::string_view path, int attributes);

  // Faults: a folder whose listing cannot be started, a file that cannot be opened, a folder
  // whose listing fails after its first `count` entries.
  void RefuseListing(std::string_view folder);
  void RefuseReading(std::string_view file);
  void FailListingAfter(std::string_view folder, std::size_t count);

  // Listings open now, and the most that were open at one time.
  int OpenListings() const { return counts_->open; }
  int MostOpenListings() const { return counts_->most; }

 private:
  struct Node;
  struct Counts {
    std::atomic<int> open{0};
    std::atomic<int> most{0};
    void Opened() {
      const int now = ++open;
      for (int seen = most.load(); seen < now && !most.compare_exchange_weak(seen, now);) {
      }
    }
  };
  // Counts a listing open for as long as it lives.
  class OpenListing {
   public:
    explicit OpenListing(Counts& counts) : counts_(counts) { counts_.Opened(); }
    ~OpenListing() { --counts_.open; }
    OpenListing(const OpenListing&) = delete;
    OpenListing& operator=(const OpenListing&) = delete;

   private:
    Counts& counts_;
  };
  class Folder;

  Node* Resolve(std::string_view path, int depth = 0) const;
  Node* Make(std::string_view path, bool folder);
  // Adds the entries of `folder`, links marked, up to where its listing is set to fail.
  void Read(const Node& folder, FolderEntries& entries) const;

  std::unique_ptr<Node> root_;
  std::shared_ptr<Counts> counts_;
};
