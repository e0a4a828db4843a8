#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "faults/FaultPlan.h"
#include "platform/FileSystem.h"

// A drive that counts its listing operations (starting a listing, each next entry) and its
// reading operations (opening a file, each read), failing the one a plan names: the listing
// cannot be started or ends early, the file cannot be opened or a read gives nothing. Only
// List() and OpenRead() are overridden, so every other way of listing or reading the drive
// comes through them. It also counts the listings and files open.
class FaultyFileSystem : public FileSystem {
 public:
  FaultyFileSystem(FileSystem& inner, FaultPlan& listings, FaultPlan& reads)
      : inner_(inner), listings_(listings), reads_(reads) {}

  std::unique_ptr<DirectoryListing> List(std::string_view pattern, int wanted) override {
    if (listings_.Fails("list " + std::string(pattern)))
      return nullptr;
    std::unique_ptr<DirectoryListing> listing = inner_.List(pattern, wanted);
    if (!listing)
      return nullptr;
    return std::make_unique<Listing>(std::move(listing), listings_, openListings_);
  }

  std::unique_ptr<ByteStream> OpenRead(std::string_view path) override {
    if (reads_.Fails("open " + std::string(path)))
      return nullptr;
    std::unique_ptr<ByteStream> stream = inner_.OpenRead(path);
    if (!stream)
      return nullptr;
    return std::make_unique<Stream>(std::move(stream), reads_, openFiles_);
  }

  int OpenListings() const { return openListings_.open; }
  int OpenFiles() const { return openFiles_.open; }

 private:
  // Keeps `count` up to date for as long as it lives.
  class Counted {
   public:
    explicit Counted(OpenCount& count) : count_(count) { ++count_.open; }
    ~Counted() { --count_.open; }
    Counted(const Counted&) = delete;
    Counted& operator=(const Counted&) = delete;

   private:
    OpenCount& count_;
  };

  class Listing : public DirectoryListing {
   public:
    Listing(std::unique_ptr<DirectoryListing> inner, FaultPlan& plan, OpenCount& open)
        : inner_(std::move(inner)), plan_(plan), counted_(open) {}
    bool Next(DirectoryEntry& entry) override {
      return !plan_.Fails("next entry") && inner_->Next(entry);
    }

   private:
    std::unique_ptr<DirectoryListing> inner_;
    FaultPlan& plan_;
    Counted counted_;
  };

  class Stream : public ByteStream {
   public:
    Stream(std::unique_ptr<ByteStream> inner, FaultPlan& plan, OpenCount& open)
        : inner_(std::move(inner)), plan_(plan), counted_(open) {}
    std::size_t Read(char* buffer, std::size_t size) override {
      return plan_.Fails("read") ? 0 : inner_->Read(buffer, size);
    }

   private:
    std::unique_ptr<ByteStream> inner_;
    FaultPlan& plan_;
    Counted counted_;
  };

  FileSystem& inner_;
  FaultPlan& listings_;
  FaultPlan& reads_;
  OpenCount openListings_;
  OpenCount openFiles_;
};
