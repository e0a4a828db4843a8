#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "faults/FaultPlan.h"
#include "platform/seams/FileSystem.h"

// A drive that counts its listing operations (opening a folder, starting its reading, each entry
// read) and its reading operations (opening a file, each read), failing the one a plan names:
// the folder cannot be opened, its reading cannot be started or ends early, the file cannot be
// opened or a read gives nothing. It also counts the folders and files open.
class FaultyFileSystem : public FileSystem {
 public:
  FaultyFileSystem(FileSystem& inner, FaultPlan& listings, FaultPlan& reads)
      : inner_(inner), listings_(listings), reads_(reads) {}

  std::unique_ptr<SearchFolder> OpenFolder(SearchFolder* parent, std::string_view name,
                                           std::string_view path, bool throughLink) override {
    if (listings_.Fails("open " + std::string(path)))
      return nullptr;
    // The inner drive opens a folder through its own folder above it.
    auto* above = dynamic_cast<Folder*>(parent);
    std::unique_ptr<SearchFolder> folder = inner_.OpenFolder(
        above ? above->Inner() : nullptr, above ? name : std::string_view(), path, throughLink);
    if (!folder)
      return nullptr;
    return std::make_unique<Folder>(std::move(folder), path, listings_, openListings_);
  }
  std::optional<FolderIdentity> IdentityOf(std::string_view path) override {
    return inner_.IdentityOf(path);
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

  class Folder : public SearchFolder {
   public:
    Folder(std::unique_ptr<SearchFolder> inner, std::string_view path, FaultPlan& plan,
           OpenCount& open)
        : inner_(std::move(inner)), path_(path), plan_(plan), counted_(open) {}
    SearchFolder* Inner() const { return inner_.get(); }
    bool Read(FolderEntries& entries) override {
      entries.Clear();
      if (plan_.Fails("list " + path_) || !inner_->Read(read_))
        return false;
      for (std::size_t i = 0; i < read_.Count() && !plan_.Fails("next entry"); ++i)
        entries.Add(read_.Name(i), read_.Attributes(i));
      return true;
    }
    std::optional<FolderIdentity> Identity() const override { return inner_->Identity(); }

   private:
    std::unique_ptr<SearchFolder> inner_;
    std::string path_;
    FaultPlan& plan_;
    Counted counted_;
    FolderEntries read_;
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
