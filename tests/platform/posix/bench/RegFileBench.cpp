// Speed of the registry file: `regfile-bench import FILES` writes what detection writes for each
// imported INI file (one edition key opened with create, eight values, then the version check)
// and prints files a second, each file in another folder; `import-changed` gives every file
// other addresses too, so that each of the eight writes changes the file; `regfile-bench parse
// KEYS` reads a file of that many sibling keys and prints the seconds it took, `parse-values
// VALUES` one key of that many values. Each works in a fresh folder under the temporary folder
// (or under the folder given as the third argument).
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "editions/VersionSync.h"
#include "platform/api/Registry.h"
#include "platform/posix/RegFileHive.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void Import(RegFileHive& hive, int file, bool everythingChanges) {
  const std::string number = std::to_string(file);
  const std::string host =
      everythingChanges ? number + ".latino.skarrow.invalid" : "latino.skarrow.invalid";
  TRegistry registry(hive);
  registry.SetRootKey(HKEY_LOCAL_MACHINE);
  registry.OpenKey("Software\\Kelvora\\SkarWC\\Latino", true);
  registry.WriteString("Location", "C:\\Juegos\\Copia " + number + "\\");
  registry.WriteString("Url_Fetch", "http://fetch." + host + "/fetch/fetch.dll");
  registry.WriteString("Url_Notice", "http://www." + host + "/fetch_note/note.htm");
  registry.WriteString("Url_ForgotPwd", "http://member." + host + "/member/find_password.asp");
  registry.WriteString("Url_Signup", "http://member." + host + "/member/term_of_use.asp");
  registry.WriteString("IP", "broker." + host);
  registry.WriteString("BuddyIP", "buddy." + host);
  registry.WriteInteger("Version", everythingChanges ? 427 + file : 427);
  registry.CloseKey();
  SyncVersions(hive);
}

int ImportBench(const fs::path& folder, int files, bool everythingChanges) {
  RegFileHive hive(folder / "registry.reg");
  {
    // The game client's key, so that each version check reads something.
    TRegistry registry(hive);
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    registry.OpenKey("Software\\Kelvora\\SkarrowWC", true);
    registry.WriteString("BuddyIP", "buddy.latino.skarrow.invalid");
    registry.WriteInteger("Version", 427);
  }
  const Clock::time_point start = Clock::now();
  for (int file = 0; file < files; ++file)
    Import(hive, file, everythingChanges);
  const double seconds = SecondsSince(start);
  std::printf("import: %d files in %.3f s, %.0f files/s\n", files, seconds, files / seconds);
  return 0;
}

int ParseBench(const fs::path& folder, int keys) {
  const fs::path file = folder / "registry.reg";
  {
    std::ofstream out(file, std::ios::binary);
    out << "REGEDIT4\r\n\r\n";
    for (int key = 0; key < keys; ++key) {
      out << "[HKEY_LOCAL_MACHINE\\Software\\Many\\Key" << key << "]\r\n"
          << "\"Value\"=dword:" << std::string(8 - std::to_string(key % 10).size(), '0') << key % 10
          << "\r\n\r\n";
    }
  }
  RegFileHive hive(file);
  const Clock::time_point start = Clock::now();
  const bool found =
      hive.OpenKey(RegistryRoot::LocalMachine, "Software\\Many\\Key" + std::to_string(keys - 1),
                   false) != nullptr;
  const double seconds = SecondsSince(start);
  std::printf("parse: %d sibling keys in %.3f s%s\n", keys, seconds,
              found ? "" : " (LAST KEY MISSING)");
  const Clock::time_point writeStart = Clock::now();
  auto key = hive.OpenKey(RegistryRoot::LocalMachine, "Software\\Many\\Key0", false);
  const bool written =
      key && key->SetValue("Value", {RegType::Dword, std::string("\x07\0\0\0", 4)});
  std::printf("one write into that file: %.3f s%s\n", SecondsSince(writeStart),
              written ? "" : " (FAILED)");
  return found && written ? 0 : 1;
}

int ParseValuesBench(const fs::path& folder, int values) {
  const fs::path file = folder / "registry.reg";
  {
    std::ofstream out(file, std::ios::binary);
    out << "REGEDIT4\r\n\r\n[HKEY_LOCAL_MACHINE\\Software\\Many]\r\n";
    for (int value = 0; value < values; ++value)
      out << "\"Value" << value << "\"=dword:00000001\r\n";
  }
  RegFileHive hive(file);
  const Clock::time_point start = Clock::now();
  auto key = hive.OpenKey(RegistryRoot::LocalMachine, "Software\\Many", false);
  const bool found = key && key->QueryValue("Value" + std::to_string(values - 1));
  std::printf("parse: %d values of one key in %.3f s%s\n", values, SecondsSince(start),
              found ? "" : " (LAST VALUE MISSING)");
  return found ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: %s import|import-changed FILES | parse|parse-values COUNT [FOLDER]\n",
                 argv[0]);
    return 2;
  }
  const std::string what = argv[1];
  const int count = std::atoi(argv[2]);
  fs::path base = argc > 3 ? fs::path(argv[3]) : fs::temp_directory_path();
  std::string pattern = (base / "regfile-bench-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) {
    std::perror("mkdtemp");
    return 1;
  }
  const fs::path folder = pattern;
  const int result = what == "import"           ? ImportBench(folder, count, false)
                     : what == "import-changed" ? ImportBench(folder, count, true)
                     : what == "parse"          ? ParseBench(folder, count)
                     : what == "parse-values"   ? ParseValuesBench(folder, count)
                                                : 2;
  fs::remove_all(folder);
  return result;
}
