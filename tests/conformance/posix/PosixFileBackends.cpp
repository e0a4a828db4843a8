// The drive conformance suite on real folders, through the Linux drive.
#include <grp.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "conformance/FileListingBackend.h"
#include "platform/posix/ChildProcess.h"
#include "platform/posix/PosixFileSystem.h"
#include "platform/posix/TempFolder.h"
#include "platform/rules/WindowsFileName.h"

namespace {

// The Linux path of a Windows path: slashes, and names in UTF-8.
std::string Slashed(std::string_view path) {
  std::string linux;
  AppendUtf8(path, linux);
  for (char& c : linux) {
    if (c == '\\')
      c = '/';
  }
  return linux;
}

// What `body` gives when run by the user `uid` in a child process; a text saying what went wrong
// when the child cannot act as that user or has not answered within 10 s.
std::string OutputAs(uid_t uid, gid_t gid, const std::function<std::string()>& body) {
  int output[2];
  if (::pipe(output) != 0)
    return "(no pipe)";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    ::close(output[0]);
    if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
      ::_exit(99);
    const std::string text = body();
    const bool written =
        ::write(output[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::_exit(written ? 0 : 1);
  }
  ::close(output[1]);
  if (pid <= 0) {
    ::close(output[0]);
    return "(no child)";
  }
  const ChildDeadline deadline = SecondsFromNow(10);
  const std::string text = ReadUntilClosed(output[0], deadline);
  const std::optional<int> status = EndOf(pid, deadline);
  if (!status)
    return "(the user's check had not ended after 10 s)";
  if (!WIFEXITED(*status) || WEXITSTATUS(*status) != 0)
    return "(the check could not run as user " + std::to_string(uid) + ")";
  return text;
}

// Whether this process runs in a mount namespace other than the one named by
// DUARELLE_TEST_OUTER_MOUNTS (what /proc/self/ns/mnt read where the test was started).
bool InPrivateMountNamespace() {
  const char* outer = std::getenv("DUARELLE_TEST_OUTER_MOUNTS");
  char own[128];
  const ssize_t size = ::readlink("/proc/self/ns/mnt", own, sizeof own);
  return outer && *outer && size > 0 &&
         std::string_view(own, static_cast<std::size_t>(size)) != outer;
}

// Real folders below a temporary folder that stands for C:\.
class PosixTree : public FileTree {
 public:
  PosixTree() : drive_(folder_.Path().string()) { std::filesystem::create_directory(Real("")); }
  FileSystem& Drive() override { return drive_; }
  std::string Base() const override { return "C:\\ft"; }
  void Folder(std::string_view path) override { std::filesystem::create_directories(Real(path)); }
  void File(std::string_view path, std::string_view contents) override {
    std::ofstream out(Real(path), std::ios::binary);
    out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
  }
  bool SetAttributes(std::string_view path, int attributes) override {
    if ((attributes & ~(faReadOnly | faArchive)) != 0)
      return false;
    if (attributes & faReadOnly)
      return ::chmod(Real(path).c_str(), 0444) == 0;
    return true;
  }
  bool Link(std::string_view path, std::string_view target) override {
    return ::symlink(Real(target).c_str(), Real(path).c_str()) == 0;
  }
  bool RelativeLink(std::string_view path, std::string_view target) override {
    const std::filesystem::path link = Real(path);
    const std::filesystem::path way = std::filesystem::relative(Real(target), link.parent_path());
    return ::symlink(way.c_str(), link.c_str()) == 0;
  }
  ~PosixTree() override {
    // Open again, so that the temporary folder can be removed by a user whom it refused.
    for (const std::string& refused : refused_)
      ::chmod(refused.c_str(), 0755);
    for (const std::string& mounted : mounted_)
      ::umount2(mounted.c_str(), MNT_DETACH);
  }
  // Two tmpfs, only in a mount namespace of the test's own (two-file-systems.sh makes one):
  // mounted anywhere else they would show in every program of the machine.
  bool TwoFileSystems(std::string_view first, std::string_view second) override {
    if (!InPrivateMountNamespace())
      return false;
    for (std::string_view path : {first, second}) {
      if (::mount("duarelle-test", Real(path).c_str(), "tmpfs", 0, "size=1m") != 0)
        return false;
      mounted_.push_back(Real(path));
    }
    return true;
  }
  bool RefuseListing(std::string_view path) override {
    // Root lists every folder, so the refusal is checked as another user, who must be able to
    // come to the tree.
    if (::geteuid() == 0 &&
        (::chmod(folder_.Path().c_str(), 0711) != 0 || ::chmod(Real("").c_str(), 0755) != 0))
      return false;
    refused_.push_back(Real(path));
    return ::chmod(refused_.back().c_str(), 0) == 0;
  }
  std::optional<std::string> AsRefusedUser(const std::function<std::string()>& check) override {
    if (::geteuid() != 0)
      return check();
    const passwd* other = ::getpwnam("nobody");
    if (!other)
      return std::nullopt;
    return OutputAs(other->pw_uid, other->pw_gid, check);
  }

 private:
  std::string Real(std::string_view path) const {
    return (folder_.Path() / "ft" / Slashed(path)).string();
  }

  TempFolder folder_;
  PosixFileSystem drive_;
  std::vector<std::string> refused_, mounted_;
};

FileListingBackend PosixListing() {
  FileListingBackend backend{"Posix", [] { return std::make_unique<PosixTree>(); }};
  backend.ntfsOrder = true;
  return backend;
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Drives, FileListingConformance, testing::Values(PosixListing()),
                         FileListingBackendName);
