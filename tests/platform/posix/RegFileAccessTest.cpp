// Who may write the registry file and where a write goes: read-only files, symbolic links,
// another user's earlier run, a data folder that is not there yet; and what is said on standard
// error when a write fails.
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "RegistryFailure.h"
#include "editions/EditionProfiles.h"
#include "editions/KeyPaths.h"
#include "editions/VersionSync.h"
#include "platform/api/Registry.h"
#include "platform/posix/ChildProcess.h"
#include "platform/posix/RegFileError.h"
#include "platform/posix/RegFileFixture.h"

namespace fs = std::filesystem;

namespace {

using namespace std::string_literals;

// The s suffix keeps the closing NUL as part of the data: kText holds ten characters and the NUL,
// 11 bytes. A plain literal turned into a string would stop short of it.
const RegistryValue kText{RegType::Sz, "C:\\Juegos\\\0"s};
const RegistryValue kOther{RegType::Sz, "C:\\Otro\\\0"s};

struct stat StatOf(const fs::path& path) {
  // lstat looks at a link itself and not at what it names. If it fails, the caller gets a zeroed
  // result after the reported failure.
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info;
}

class RegFileAccess : public RegFileFixture {
 protected:
  // A hive on `file`, with what it said on standard error while `action` ran.
  template <typename Action>
  std::string ErrorsOf(Action action) {
    // GoogleTest allows one capture of standard error at a time, so an action must not call
    // ErrorsOf again. A failed ASSERT inside an action leaves just the action, and the capture
    // still ends.
    testing::internal::CaptureStderr();
    action();
    return testing::internal::GetCapturedStderr();
  }
};

// The four modes are 0444, 0400, 0500 and 0000, none with a write bit. The system normally lets
// root write such files all the same, so in a run as root the refusals must come from the hive
// looking at the mode.
TEST_F(RegFileAccess, AFileWhoseModeGrantsNoWriteIsARegistryWithoutFullAccess) {
  for (const fs::perms mode :
       {fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
        fs::perms::owner_read, fs::perms::owner_read | fs::perms::owner_exec, fs::perms::none}) {
    SCOPED_TRACE(static_cast<int>(mode));
    fs::remove(File());
    {
      auto hive = FreshHive();
      ASSERT_TRUE(Put(*hive, "Software\\Kelvora\\SkarrowWC", "Location", kText));
    }
    auto hive = FreshHive();
    // Opened while the file may still be written: the change of mode must reach keys that are
    // already open.
    auto openedBefore =
        hive->OpenKey(RegistryRoot::LocalMachine, "Software\\Kelvora\\SkarrowWC", false);
    ASSERT_NE(openedBefore, nullptr);
    fs::permissions(File(), mode);
    const std::string before = FileText();
    // A write that puts a new file in the old one's place would give another inode even if the
    // text came out the same.
    const ino_t inode = StatOf(File()).st_ino;

    const std::string errors = ErrorsOf([&] {
      // The root, a parent, the key holding the value and a key that does not exist: for the last
      // one, null with create set is a refusal and not just a missing key.
      for (const char* path : {"", "Software", "Software\\Kelvora\\SkarrowWC", "Software\\New"}) {
        EXPECT_EQ(hive->OpenKey(RegistryRoot::LocalMachine, path, false), nullptr) << path;
        EXPECT_EQ(hive->OpenKey(RegistryRoot::LocalMachine, path, true), nullptr) << path;
      }
      EXPECT_FALSE(openedBefore->SetValue("Location", kOther));
      EXPECT_FALSE(openedBefore->SetValue("New", kOther));
      // A key opened before still reads.
      EXPECT_EQ(openedBefore->QueryValue("Location"), kText);

      TRegistry registry(*hive);
      registry.SetRootKey(HKEY_LOCAL_MACHINE);
      EXPECT_FALSE(registry.OpenKey(ActiveKeyPath, false));
      EXPECT_EQ(FailureOf([&] { registry.WriteString("Location", "x"); }),
                "Failed to set data for 'Location'");
    });
    EXPECT_EQ(FileText(), before);
    EXPECT_EQ(StatOf(File()).st_ino, inode);
    EXPECT_FALSE(fs::exists(File().string() + ".tmp"));
    // Said once, with the file and its mode.
    EXPECT_NE(errors.find("duarelle: " + File().string() + " is read-only (mode 0"),
              std::string::npos)
        << errors;
    // The first and the last place found are the same, so the words occur once. Both would also be
    // npos if nothing had been said, which the check above rules out.
    EXPECT_EQ(errors.find("read-only"), errors.rfind("read-only")) << errors;
    fs::permissions(File(), fs::perms::owner_read | fs::perms::owner_write);
  }
}

TEST_F(RegFileAccess, VersionSyncLeavesAReadOnlyFileAlone) {
  const EditionProfile& latino = ProfileOf(Edition::Latino);
  const std::string editionKey = EditionsKeyPath + EditionSuffix(Edition::Latino);
  {
    auto hive = FreshHive();
    // The bytes are little-endian: AF 01 00 00 is 0x1AF, 431, under the active key, and AB 01 00
    // 00 is 0x1AB, 427, under the edition's key, so the two disagree when the sync starts.
    ASSERT_TRUE(Put(*hive, ActiveKeyPath, "Version", {RegType::Dword, "\xAF\x01\0\0"s}));
    ASSERT_TRUE(
        Put(*hive, ActiveKeyPath, "BuddyIP", {RegType::Sz, std::string(latino.buddyHost) + '\0'}));
    ASSERT_TRUE(Put(*hive, editionKey, "Version", {RegType::Dword, "\xAB\x01\0\0"s}));
  }
  fs::permissions(File(), fs::perms::owner_read);
  const std::string before = FileText();
  auto hive = FreshHive();
  ErrorsOf([&] { EXPECT_NO_THROW(SyncVersions(*hive)); });
  EXPECT_EQ(FileText(), before);
}

TEST_F(RegFileAccess, ALinkIsWrittenThroughOntoTheFileItNames) {
  struct Case {
    const char* what;
    std::vector<std::pair<fs::path, fs::path>> links;  // link, what it names
    fs::path target;
  };
  const fs::path elsewhere = folder.Path() / "elsewhere";
  // A relative target counts from the folder of its own link. In the chain File() leads to
  // elsewhere/middle.reg, whose "../elsewhere/real.reg" goes up from elsewhere and back into it;
  // counted from File()'s folder it would miss the file.
  const Case cases[] = {
      {"relative", {{File(), "elsewhere/real.reg"}}, elsewhere / "real.reg"},
      {"absolute", {{File(), elsewhere / "real.reg"}}, elsewhere / "real.reg"},
      {"chain",
       {{File(), "elsewhere/middle.reg"}, {elsewhere / "middle.reg", "../elsewhere/real.reg"}},
       elsewhere / "real.reg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(elsewhere);
    fs::remove(File());
    fs::create_directories(elsewhere);
    WriteFile(c.target,
              "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Kelvora]\r\n\"Kept\"=\"x\"\r\n");
    for (const auto& [link, named] : c.links)
      fs::create_symlink(named, link);

    auto hive = FreshHive();
    EXPECT_EQ(Get(*hive, "Software\\Kelvora", "Kept"), (RegistryValue{RegType::Sz, "x\0"s}));
    ASSERT_TRUE(Put(*hive, "Software\\Kelvora", "Location", kText));
    ASSERT_TRUE(Put(*hive, "Software\\Kelvora\\New", "Location", kOther));

    // Renaming a new file onto File() would have replaced the link, so each link must still be one
    // and name the same path.
    for (const auto& [link, named] : c.links) {
      EXPECT_TRUE(fs::is_symlink(link)) << link;
      EXPECT_EQ(fs::read_symlink(link), named);
    }
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(c.target)));
    // symlink_status does not follow links, so even a dangling link left under this name would be
    // found.
    EXPECT_FALSE(fs::exists(fs::symlink_status(File().string() + ".tmp")));
    EXPECT_FALSE(fs::exists(c.target.string() + ".tmp"));
    auto after = FreshHive();
    EXPECT_EQ(Get(*after, "Software\\Kelvora", "Kept"), (RegistryValue{RegType::Sz, "x\0"s}));
    EXPECT_EQ(Get(*after, "Software\\Kelvora", "Location"), kText);
    EXPECT_EQ(Get(*after, "Software\\Kelvora\\New", "Location"), kOther);
  }
}

TEST_F(RegFileAccess, ADanglingLinkIsAnEmptyRegistryWhoseFirstWriteMakesTheFileItNames) {
  const fs::path target = folder.Path() / "elsewhere" / "real.reg";
  fs::create_directories(target.parent_path());
  fs::create_symlink(target, File());
  auto hive = FreshHive();
  EXPECT_EQ(hive->OpenKey(RegistryRoot::LocalMachine, "Software", false), nullptr);
  EXPECT_FALSE(fs::exists(target));
  ASSERT_TRUE(Put(*hive, "Software\\Kelvora", "Location", kText));
  EXPECT_TRUE(fs::is_symlink(File()));
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(target)));
  EXPECT_EQ(Get(*FreshHive(), "Software\\Kelvora", "Location"), kText);
}

TEST_F(RegFileAccess, AWriteThatCannotBeMadeSaysWhyAndChangesNothing) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::string said;  // after "duarelle: "
  };
  const fs::path missingFolder = folder.Path() / "gone";
  const fs::path loop = folder.Path() / "loop.reg";
  const Case cases[] = {
      {"a link into a folder that is not there",
       [&] { fs::create_symlink(missingFolder / "real.reg", File()); },
       "cannot open the folder " + missingFolder.string() +
           " to lock it: No such file or directory"},
      {"a loop of links",
       [&] {
         fs::create_symlink(loop, File());
         fs::create_symlink(File(), loop);
       },
       "cannot follow the links from " + File().string() + ": Too many levels of symbolic links"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(File());
    fs::remove(loop);
    auto hive = FreshHive();
    // Opened before the links are put in place, so that the trouble is met by SetValue and not by
    // OpenKey.
    auto root = hive->OpenKey(RegistryRoot::LocalMachine, "", false);
    ASSERT_NE(root, nullptr);
    c.arrange();
    const std::string errors = ErrorsOf([&] { EXPECT_FALSE(root->SetValue("Location", kText)); });
    EXPECT_NE(errors.find("duarelle: " + c.said + "\n"), std::string::npos) << errors;
    // A folder missing behind a link is not made, unlike the missing folders of a plain path,
    // which the first write makes (see the next test).
    EXPECT_FALSE(fs::exists(missingFolder));
    EXPECT_TRUE(fs::is_symlink(File()));
  }
}

TEST_F(RegFileAccess, NothingIsMadeBeforeTheFirstWriteWhichMakesAPrivateFolder) {
  const fs::path root = folder.Path() / "share" / "duarelle";
  RegFileHive hive(root / "registry.reg");
  EXPECT_NE(hive.OpenKey(RegistryRoot::LocalMachine, "", false), nullptr);
  EXPECT_EQ(hive.OpenKey(RegistryRoot::LocalMachine, "Software\\Kelvora", false), nullptr);
  EXPECT_FALSE(fs::exists(folder.Path() / "share"));

  ASSERT_TRUE(Put(hive, "Software\\Kelvora", "Location", kText));
  EXPECT_EQ(StatOf(root).st_mode & 0777, 0700u);
  EXPECT_EQ(Get(hive, "Software\\Kelvora", "Location"), kText);

  // A folder that is there keeps the permissions it was given.
  fs::permissions(root, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  ASSERT_TRUE(Put(hive, "Software\\Kelvora", "Location", kOther));
  EXPECT_EQ(StatOf(root).st_mode & 0777, 0750u);
}

// ---- two users ----

struct Account {
  uid_t uid;
  gid_t gid;
};

// What a body run in a child process as another user gave, and what it said on standard error.
struct ChildRun {
  // Stays -1 when the child did not run, was ended by a signal or had to be killed at the
  // deadline, so 0 means a body that returned true.
  int exitCode = -1;
  std::string errors;
};

// The body runs in a copy of the test process: variables it sets and expectations it fails there
// do not reach the parent. What comes back is its bool, as exit code 0 or 1, and its standard
// error.
template <typename Body>
ChildRun RunAs(const Account& account, Body body) {
  int errors[2];
  if (::pipe(errors) != 0)
    return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    ::dup2(errors[1], STDERR_FILENO);
    ::close(errors[0]);
    ::close(errors[1]);
    // The user id goes last: without root's rights the groups could no longer be changed. Exit
    // code 99 tells a failed switch from a body that returned false.
    if (::setgroups(0, nullptr) != 0 || ::setgid(account.gid) != 0 || ::setuid(account.uid) != 0)
      ::_exit(99);
    ::_exit(body() ? 0 : 1);
  }
  ::close(errors[1]);
  ChildRun run;
  const ChildDeadline deadline = SecondsFromNow(30);
  // Read before waiting, since a child that fills the pipe would block and not end. The parent's
  // own write end is closed by now; while it was open the reading could not see the end.
  run.errors = ReadUntilClosed(errors[0], deadline);
  const std::optional<int> status = EndOf(pid, deadline);
  if (!status)
    run.errors +=
        "(the child running as user " + std::to_string(account.uid) + " had not ended after 30 s)";
  else if (WIFEXITED(*status))
    run.exitCode = WEXITSTATUS(*status);
  return run;
}

class RegFileTwoUsers : public RegFileAccess {
 protected:
  void SetUp() override {
    // GTEST_SKIP returns from SetUp, and GoogleTest then leaves the test body out, so the bodies
    // can count on root and on `user` being set.
    if (::geteuid() != 0)
      GTEST_SKIP() << "acting as two users needs root";
    const passwd* entry = ::getpwnam("nobody");
    if (!entry)
      GTEST_SKIP() << "no user 'nobody'";
    // Copied out, as the entry belongs to the C library and a later lookup may overwrite it.
    user = {entry->pw_uid, entry->pw_gid};
    // The user's data folder, inside a temporary folder that the user may pass through.
    fs::permissions(folder.Path(), fs::perms::owner_all | fs::perms::others_exec);
    fs::create_directories(data);
    ASSERT_EQ(::chown(data.c_str(), user.uid, user.gid), 0);
    fs::permissions(data, fs::perms::owner_all);
  }

  bool PutInData(const std::string& name, const RegistryValue& value) const {
    // A new hive for each write, opened with the rights of whoever calls: root in the test itself,
    // the user inside RunAs.
    RegFileHive hive(data / "registry.reg");
    return Put(hive, "Software\\Kelvora", name, value);
  }

  Account user{};
  const fs::path data = folder.Path() / "home" / "duarelle";
};

TEST_F(RegFileTwoUsers, AnEarlierRunAsRootDoesNotLockTheUserOut) {
  ASSERT_TRUE(PutInData("ByRoot", kText));
  const ChildRun first = RunAs(user, [&] { return PutInData("ByUser", kText); });
  EXPECT_EQ(first.exitCode, 0) << first.errors;
  // Root's later write leaves the file to the user.
  ASSERT_TRUE(PutInData("ByRootAgain", kText));
  EXPECT_EQ(StatOf(data / "registry.reg").st_uid, user.uid);
  const ChildRun second = RunAs(user, [&] { return PutInData("ByUserAgain", kText); });
  EXPECT_EQ(second.exitCode, 0) << second.errors;

  RegFileHive hive(data / "registry.reg");
  // All four are read back, since a write that started from an old state would have dropped a
  // value put in by the other user.
  for (const char* name : {"ByRoot", "ByUser", "ByRootAgain", "ByUserAgain"})
    EXPECT_EQ(Get(hive, "Software\\Kelvora", name), kText) << name;
}

TEST_F(RegFileTwoUsers, WhatARunAsRootMakesInTheUsersHomeBelongsToTheUser) {
  const fs::path home = folder.Path() / "user";
  fs::create_directories(home);
  ASSERT_EQ(::chown(home.c_str(), user.uid, user.gid), 0);
  const fs::path file = home / ".local" / "share" / "duarelle" / "registry.reg";
  {
    RegFileHive hive(file);
    ASSERT_TRUE(Put(hive, "Software\\Kelvora", "ByRoot", kText));
  }
  for (const fs::path& made :
       {home / ".local", home / ".local" / "share", file.parent_path(), file})
    EXPECT_EQ(StatOf(made).st_uid, user.uid) << made;
  // With 0700 the user gets in as the owner or not at all; a folder left to root would shut the
  // user out.
  EXPECT_EQ(StatOf(file.parent_path()).st_mode & 0777, 0700u);
  const ChildRun run = RunAs(user, [&] {
    RegFileHive hive(file);
    return Put(hive, "Software\\Kelvora", "ByUser", kText);
  });
  EXPECT_EQ(run.exitCode, 0) << run.errors;
}

TEST_F(RegFileTwoUsers, ALinkOfAnotherUserIsNotWrittenThrough) {
  // Root's own file, and a link to it that the user put in the user's data folder.
  const fs::path rootsFile = folder.Path() / "roots.reg";
  WriteFile(rootsFile, "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Kelvora]\r\n");
  const fs::path link = data / "registry.reg";
  fs::create_symlink(rootsFile, link);
  // lchown changes the link's owner; chown would follow it and hand root's file to the user.
  ASSERT_EQ(::lchown(link.c_str(), user.uid, user.gid), 0);

  RegFileHive hive(link);
  const std::string errors = ErrorsOf([&] {
    auto key = hive.OpenKey(RegistryRoot::LocalMachine, "Software\\Kelvora", false);
    ASSERT_NE(key, nullptr);  // reading is harmless
    EXPECT_FALSE(key->SetValue("Location", kText));
  });
  EXPECT_EQ(errors, "duarelle: will not write through " + link.string() +
                        ", a link of another user: Operation not permitted\n");
  std::ifstream in(rootsFile, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}),
            "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Kelvora]\r\n");
}

TEST_F(RegFileTwoUsers, AWriteRefusedByTheSystemSaysWhyWhileTheBoxKeepsItsText) {
  // A folder of root's that the user may read but not write into.
  const fs::path shared = folder.Path() / "shared";
  fs::create_directories(shared);
  // This is mode 0705: the user may list and enter the folder but not make a file in it.
  fs::permissions(shared, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  {
    RegFileHive hive(shared / "registry.reg");
    ASSERT_TRUE(Put(hive, "Software\\Kelvora\\SkarrowWC", "Location", kText));
  }
  fs::permissions(shared / "registry.reg",
                  fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
  const std::string before = FileText();
  const ChildRun run = RunAs(user, [&] {
    RegFileHive hive(shared / "registry.reg");
    TRegistry registry(hive);
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    // The file's mode, 0604, has a write bit, so the key opens here, unlike with a read-only file;
    // the refusal comes when the write tries to make its .tmp file in the folder.
    return registry.OpenKey("Software\\Kelvora\\SkarrowWC", false) &&
           FailureOf([&] { registry.WriteString("Location", "x"); }) ==
               "Failed to set data for 'Location'";
  });
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ(run.errors, "duarelle: cannot create " + (shared / "registry.reg.tmp").string() +
                            ": Permission denied\n");
  EXPECT_EQ(FileText(), before);
}

}  // namespace
