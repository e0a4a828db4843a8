#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "platform/posix/ChildProcess.h"
#include "platform/posix/RegFileError.h"
#include "platform/posix/SystemCallPlan.h"
#include "platform/posix/WinePrefixFixture.h"

using namespace std::string_literals;

namespace {

const std::string kClient = "Software\\Kelvora\\SkarrowWC";

std::string Header(const char* arch) {
  return "WINE REGISTRY Version 2\n;; All keys relative to REGISTRY\\\\Machine\n\n#arch="s + arch +
         "\n";
}

// A small system.reg: a key before the client's place, one after, in Wine's order.
std::string Prefix(const char* arch, const std::string& middle = "") {
  return Header(arch) +
         "\n[Software\\\\Borland\\\\Database Engine] 1798950799\n#time=1dd9b3b8ee8eb5a\n"
         "\"SHAREDMEMLOCATION\"=\"9000\"\n" +
         middle +
         "\n[System\\\\Select] 1798950799\n#time=1dd9b3b8ee8eb5a\n\"Current\"=dword:00000001\n";
}

RegistryValue Sz(const std::string& text) {
  return {RegType::Sz, text + '\0'};
}

RegistryValue Dword(std::uint32_t n) {
  std::string data;
  for (int k = 0; k < 4; ++k)
    data += static_cast<char>((n >> (8 * k)) & 0xFF);
  return {RegType::Dword, data};
}

std::optional<RegistryValue> Get(WinePrefixHive& hive, const std::string& path,
                                 const std::string& name) {
  auto key = hive.OpenKey(RegistryRoot::LocalMachine, path, false);
  return key ? key->QueryValue(name) : std::nullopt;
}

const std::vector<NamedValue> kWritten = {{"Location", Sz("C:\\Juegos\\Skarrow\\")},
                                          {"Version", Dword(431)},
                                          {"Url_Fetch", Sz("Caf\xe9")}};

// A text with the time stamps of its key lines taken out.
std::string Unstamped(const std::string& text) {
  static const std::regex stamp("\\] [0-9]+\n#time=[0-9a-f]+\n");
  return std::regex_replace(text, stamp, "] \n");
}

TEST(WinePrefixHive, AWriteLandsInTheClientsViewAndAddsOnlyItsKey) {
  struct Case {
    const char* arch;
    const char* keyLine;
  };
  for (const Case& c : {Case{"win64", "[Software\\\\Wow6432Node\\\\Kelvora\\\\SkarrowWC] "},
                        Case{"win32", "[Software\\\\Kelvora\\\\SkarrowWC] "}}) {
    SCOPED_TRACE(c.arch);
    const WinePrefixFolder prefix;
    const std::string before = Prefix(c.arch);
    prefix.Write(before);
    EXPECT_EQ(prefix.Hive()->WriteValues(RegistryRoot::LocalMachine, kClient, true, kWritten),
              std::nullopt);
    const std::string after = prefix.Text();
    // Only whole lines of the new key came in, between the two keys, in Wine's order of names.
    const std::size_t at = before.find("[System");
    ASSERT_GT(after.size(), before.size());
    EXPECT_EQ(after.substr(0, at), before.substr(0, at));
    EXPECT_TRUE(after.ends_with(before.substr(at)));
    const std::string added = after.substr(at, after.size() - before.size());
    EXPECT_TRUE(added.starts_with(c.keyLine)) << added;
    EXPECT_NE(added.find("#time="), std::string::npos);
    EXPECT_NE(
        added.find("\"Location\"=\"C:\\\\Juegos\\\\Skarrow\\\\\"\n\"Url_Fetch\"=\"Caf\\xe9\"\n"
                   "\"Version\"=dword:000001af\n"),
        std::string::npos)
        << added;
    EXPECT_LT(after.find(c.keyLine), after.find("[System"));
    EXPECT_GT(after.find(c.keyLine), after.find("[Software\\\\Borland"));
    // Read back by another hive, as the program sees it.
    const auto again = prefix.Hive();
    for (const NamedValue& value : kWritten)
      EXPECT_EQ(Get(*again, kClient, value.name), value.value) << value.name;
    EXPECT_EQ(again->Arch(), std::string(c.arch) == "win64" ? WineArch::Win64 : WineArch::Win32);
  }
}

TEST(WinePrefixHive, RewritingAKeyKeepsItsOtherLinesAsWineWroteThem) {
  const WinePrefixFolder prefix;
  const std::string key =
      "\n[Software\\\\Wow6432Node\\\\Kelvora\\\\SkarrowWC] 1798950800\n#time=1dd9b3b8fc53524\n"
      "#class=\"Kel\"\n"
      "\"IP\"=\"1.2.3.4\"\n"
      "\"Odd\"=hex(1):41,00\n"
      "\"Ver\\x73ion\"=dword:000001ab\n";
  prefix.Write(Prefix("win64", key));
  const auto hive = prefix.Hive();
  ASSERT_EQ(hive->WriteValues(RegistryRoot::LocalMachine, kClient, false,
                              {{"version", Dword(431)}, {"Location", Sz("C:\\J\\")}}),
            std::nullopt);
  const std::string text = prefix.Text();
  // The changed value keeps its place and the name it has; the new one comes in by name.
  EXPECT_NE(text.find("#class=\"Kel\"\n\"IP\"=\"1.2.3.4\"\n\"Location\"=\"C:\\\\J\\\\\"\n"
                      "\"Odd\"=hex(1):41,00\n\"Version\"=dword:000001af\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(text.find("#time=1dd9b3b8fc53524"), std::string::npos);
  EXPECT_EQ(text.find("] 1798950800"), std::string::npos);
  EXPECT_EQ(Get(*prefix.Hive(), kClient, "Odd"), (RegistryValue{RegType::Sz, "A"}));
  // A write that changes nothing writes nothing.
  const std::string written = prefix.Text();
  ASSERT_EQ(hive->WriteValues(RegistryRoot::LocalMachine, kClient, false, {{"IP", Sz("1.2.3.4")}}),
            std::nullopt);
  EXPECT_EQ(prefix.Text(), written);
}

TEST(WinePrefixHive, AFileItCannotReadIsRefusedAndLeftAsItIs) {
  const std::string client = "\n[Software\\\\Wow6432Node\\\\Kelvora\\\\SkarrowWC] 1\n";
  const std::vector<std::string> texts = {
      "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software]\r\n",
      "WINE REGISTRY Version 2\n#arch=arm64\n",
      Prefix("win64", client + "\"IP\"=hex:zz\n"),          // in the key it would write
      Prefix("win64", client + "\"IP\"=\"a\"\n" + client),  // the key twice
      // A key Wine shares between views, on the way to the one written.
      Prefix("win64",
             "\n[Software\\\\Wow6432Node\\\\Kelvora] 1\n#link\n"
             "\"SymbolicLinkValue\"=hex(6):5c,00\n"),
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    const WinePrefixFolder prefix;
    prefix.Write(text);
    const auto hive = prefix.Hive();
    try {
      EXPECT_EQ(hive->WriteValues(RegistryRoot::LocalMachine, kClient, true, kWritten), 0u);
    } catch (const RegistryFileError&) {
      // Refused on the way in, when the file's view is looked up.
    }
    EXPECT_EQ(prefix.Text(), text);
    EXPECT_FALSE(std::filesystem::exists(hive->BackupFile()));
  }
  // A line it cannot read elsewhere is Wine's business: kept as it is.
  const WinePrefixFolder prefix;
  const std::string other = "\n[Software\\\\Other] 1\n\"IP\"=hex:zz\n";
  prefix.Write(Prefix("win64", other));
  EXPECT_EQ(prefix.Hive()->WriteValues(RegistryRoot::LocalMachine, kClient, true, kWritten),
            std::nullopt);
  EXPECT_NE(prefix.Text().find(other), std::string::npos);
}

TEST(WinePrefixHive, TextsAreTheAnsiFormOfWhatWineKeeps) {
  const WinePrefixFolder prefix;
  prefix.Write(Prefix("win32",
                      "\n[Software\\\\Kelvora\\\\SkarrowWC] 1\n\"Han\"=\"\\x4e2d\"\n"
                      "\"Euro\"=\"\\x20ac\"\n\"Multi\"=str(7):\"a\\0b\\0\"\n"));
  const auto hive = prefix.Hive();
  EXPECT_EQ(Get(*hive, kClient, "Han"), Sz("?"));
  EXPECT_EQ(Get(*hive, kClient, "euro"), Sz("\x80"));
  EXPECT_EQ(Get(*hive, kClient, "Multi"), (RegistryValue{RegType::MultiSz, "a\0b\0\0"s}));
  EXPECT_EQ(Get(*hive, kClient, "Missing"), std::nullopt);
  EXPECT_EQ(hive->OpenKey(RegistryRoot::LocalMachine, "Software\\Kelvora\\Nothing", false),
            nullptr);
  EXPECT_NE(hive->OpenKey(RegistryRoot::LocalMachine, "Software\\Kelvora", false), nullptr);
  EXPECT_EQ(hive->OpenKey(RegistryRoot::CurrentUser, "Software", false), nullptr);
}

TEST(WinePrefixHive, TheFirstWriteKeepsOneCopyOfTheFileAsItWas) {
  const WinePrefixFolder prefix;
  const std::string original = Prefix("win64");
  prefix.Write(original);
  const auto hive = prefix.Hive();
  ASSERT_EQ(hive->WriteValues(RegistryRoot::LocalMachine, kClient, true, kWritten), std::nullopt);
  ASSERT_EQ(hive->WriteValues(RegistryRoot::LocalMachine, kClient, true, {{"IP", Sz("h")}}),
            std::nullopt);
  EXPECT_EQ(WinePrefixFolder::TextOf(hive->BackupFile()), original);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(prefix.Path()))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  // The `wineserver` file names Wine's server folder where the system has no /run/user.
  std::erase(names, "wineserver");
  EXPECT_EQ(names, (std::vector<std::string>{"system.reg", "system.reg.duarelle-backup"}));
}

TEST(WinePrefixHive, ALinkIsWrittenThroughAndTheFileKeepsItsMode) {
  const WinePrefixFolder prefix;
  const std::filesystem::path real = prefix.Path() / "elsewhere";
  std::filesystem::create_directory(real);
  {
    std::ofstream out(real / "system.reg", std::ios::binary);
    out << Prefix("win64");
  }
  ::chmod((real / "system.reg").c_str(), 0640);
  std::filesystem::create_symlink("elsewhere/system.reg", prefix.File());
  ASSERT_EQ(prefix.Hive()->WriteValues(RegistryRoot::LocalMachine, kClient, true, kWritten),
            std::nullopt);
  EXPECT_TRUE(std::filesystem::is_symlink(prefix.File()));
  EXPECT_NE(WinePrefixFolder::TextOf(real / "system.reg").find("Kelvora"), std::string::npos);
  struct stat info;
  ASSERT_EQ(::stat((real / "system.reg").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
}

// One hive's writes move the other keys' lines in its index; it must find everything where a
// fresh read of the file does, however the writes grew and shrank the file before them.
TEST(WinePrefixHive, AHiveFindsItsOwnWritesAsAFreshReadDoes) {
  const WinePrefixFolder prefix;
  prefix.Write(Prefix("win64"));
  const auto hive = prefix.Hive();
  const std::vector<std::pair<std::string, RegistryValue>> writes = {
      {"Software\\Kelvora\\SkarWC\\Latino", Sz("C:\\Juegos\\Latino\\")},
      {"Software\\Aaa", Sz("first")},                        // a new key before all others
      {"Zzz\\Last", Dword(7)},                               // a new key after all others
      {"Software\\Kelvora\\SkarWC\\Latino", Sz("C:\\J\\")},  // shorter again
      {"System\\Select", Sz("x")},  // a key of Wine's own, not redirected to the 32-bit view
      {"Software\\Kelvora\\SkarWC\\Internacional", Sz(std::string(300, 'i'))},
  };
  for (const auto& [path, value] : writes) {
    SCOPED_TRACE(path);
    ASSERT_EQ(hive->WriteValues(RegistryRoot::LocalMachine, path, true, {{"V", value}}),
              std::nullopt);
    const auto fresh = prefix.Hive();
    for (const auto& [each, unused] : writes) {
      EXPECT_EQ(Get(*hive, each, "V"), Get(*fresh, each, "V")) << each;
      (void)unused;
    }
    EXPECT_EQ(Get(*hive, "System\\Select", "Current"), Dword(1));
  }
  EXPECT_EQ(Get(*hive, "Software\\Kelvora\\SkarWC\\Latino", "V"), Sz("C:\\J\\"));
}

// Run as root on a user's prefix, what is made for Wine is that user's (a folder or a file of
// root's there would keep the user's own Wine from starting), and so is the file written.
TEST(WinePrefixHive, AsRootWhatIsMadeForWineBelongsToThePrefixsOwner) {
  if (::geteuid() != 0)
    GTEST_SKIP() << "needs root";
  constexpr uid_t kUser = 4242;
  const WinePrefixFolder prefix;
  prefix.Write(Prefix("win64"));
  ASSERT_EQ(::chown(prefix.Path().c_str(), kUser, kUser), 0);
  ASSERT_EQ(::chown(prefix.File().c_str(), kUser, kUser), 0);
  ASSERT_EQ(prefix.Hive()->WriteValues(RegistryRoot::LocalMachine, kClient, true, kWritten),
            std::nullopt);
  std::vector<std::filesystem::path> made = {prefix.File(), prefix.Path() / "wineserver",
                                             prefix.Path() / "system.reg.duarelle-backup"};
  for (const std::filesystem::path& server : WineServerLock::ServerFolders(prefix.Path())) {
    made.push_back(server);
    made.push_back(server / "lock");
    EXPECT_NE(server.parent_path().filename().string().find(".wine-0"), 0u) << server;
  }
  for (const std::filesystem::path& path : made) {
    struct stat info;
    ASSERT_EQ(::lstat(path.c_str(), &info), 0) << path;
    EXPECT_EQ(info.st_uid, kUser) << path;
  }
}

// A file whose mode grants nobody a write is refused, for root too.
TEST(WinePrefixHive, ReadOnlyFileRefusesWrites) {
  const WinePrefixFolder prefix;
  prefix.Write(Prefix("win64"));
  ::chmod(prefix.File().c_str(), 0444);
  EXPECT_EQ(prefix.Hive()->WriteValues(RegistryRoot::LocalMachine, kClient, true, kWritten), 0u);
  EXPECT_EQ(prefix.Text(), Prefix("win64"));
}

TEST(WinePrefixHive, WhileAnotherProgramHoldsWinesLockNothingIsWritten) {
  // A wineserver without a Wine to write through, and any other holder: refused, file untouched.
  for (const char* holder : {"wineserver", "other-program"}) {
    SCOPED_TRACE(holder);
    const WinePrefixFolder prefix;
    const std::string text = Prefix("win64");
    prefix.Write(text);
    const ServerLockHolder held(prefix.Path(), holder);
    ASSERT_TRUE(held.Held());
    const auto hive = prefix.Hive();
    EXPECT_EQ(hive->WriteValues(RegistryRoot::LocalMachine, kClient, true, kWritten), 0u);
    EXPECT_EQ(prefix.Text(), text);
    EXPECT_EQ(WineServerRunning(prefix.Path()), std::string(holder) == "wineserver");
    // The error box can name who holds the prefix.
    EXPECT_NE(hive->HeldBy().value_or("").find(std::string("(") + holder + ")"), std::string::npos)
        << hive->HeldBy().value_or("(nothing)");
  }
}

TEST(WinePrefixHive, AWriterKilledAtEachStepLeavesTheOldFileOrTheNewOneWhole) {
  const WinePrefixFolder prefix;
  const std::string before = Prefix("win64");
  prefix.Write(before);
  const auto write = [&] {
    return !prefix.Hive()->WriteValues(RegistryRoot::LocalMachine, kClient, true, kWritten);
  };
  // The steps of a first write to the prefix (its backup made) are noted once, after a write
  // that leaves behind what every later write finds (the `wineserver` file, where it is made).
  ASSERT_TRUE(write());
  const auto fresh = [&] {
    prefix.Write(before);
    std::filesystem::remove(prefix.Path() / "system.reg.duarelle-backup");
  };
  fresh();
  FollowPlan({});
  ASSERT_TRUE(write());
  StopFollowing();
  const std::vector<Step> steps = StepsTaken();
  const std::string after = prefix.Text();
  const auto sameButStamps = [](const std::string& a, const std::string& b) {
    return Unstamped(a) == Unstamped(b);
  };
  ASSERT_FALSE(steps.empty());
  for (std::size_t at = 1; at <= steps.size(); ++at) {
    SCOPED_TRACE("killed at step " + std::to_string(at) + " (" + NameOf(steps[at - 1]) + ")");
    fresh();
    const pid_t writer = ::fork();
    if (writer == 0) {
      FollowPlan({.act = Act::Kill, .at = static_cast<int>(at)});
      ::_exit(write() ? 0 : 1);
    }
    const std::optional<int> end = EndOf(writer, 20);
    ASSERT_TRUE(end && WIFSIGNALED(*end)) << "the writer " << Described(end);
    const std::string left = prefix.Text();
    EXPECT_TRUE(left == before || sameButStamps(left, after)) << left;
    ASSERT_TRUE(write());
    EXPECT_TRUE(sameButStamps(prefix.Text(), after));
    EXPECT_FALSE(std::filesystem::exists(prefix.Path() / "system.reg.duarelle-new"));
  }
}

}  // namespace
