// An import of one installation killed at each of its value writes on the real registry, where
// under Wine a write's values are stored one by one: the next start's finishing step leaves the
// edition key missing or wholly one installation's, the record empty, and nothing else changed.
//   e2e_import_kill                       runs every case, each kill in a child process of its own
//   e2e_import_kill child K EDITION FILE  imports FILE as EDITION and ends its own process as it
//                                         is about to store the K-th value (exit code 3); 0 when
//                                         the import made fewer writes, 2 when it failed
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "editions/EditionImport.h"
#include "editions/EditionKey.h"
#include "editions/EditionProfiles.h"
#include "editions/KeyPaths.h"
#include "editions/WriteRecord.h"
#include "platform/api/IniFile.h"
#include "platform/api/Registry.h"
#include "platform/win32/Win32Hive.h"
#include "platform/win32/Win32ProfileReader.h"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace {

constexpr DWORD kKilled = 3;
const std::string kTopKey = "Software\\Kelvora";

int Child(int killAt, Edition edition, const std::string& file) {
  Win32Hive hive;
  int writes = 0;
  hive.BeforeEachValueWrite([&] {
    if (++writes == killAt)
      TerminateProcess(GetCurrentProcess(), kKilled);
  });
  Win32ProfileReader reader;
  try {
    Import(hive, TIniFile(reader, file), edition);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "import failed: %s\n", error.what());
    return 2;
  }
  return 0;
}

// Every key below kTopKey (32-bit view), and every value as its type and bytes: "key" alone for
// a key, "key|value" for a value. An empty record counts as no record.
using Snapshot = std::map<std::string, std::string>;

void Read(HKEY parent, const std::string& path, Snapshot& into) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(parent, path.c_str(), 0, KEY_READ | KEY_WOW64_32KEY, &key) != ERROR_SUCCESS)
    return;
  into[path] = "";
  for (DWORD i = 0;; ++i) {
    char name[16384];
    DWORD nameSize = sizeof name;
    DWORD type = 0;
    BYTE data[65536];
    DWORD dataSize = sizeof data;
    if (RegEnumValueA(key, i, name, &nameSize, nullptr, &type, data, &dataSize) != ERROR_SUCCESS)
      break;
    if (path == EditionsKeyPath && name == WriteRecordName && dataSize == 0)
      continue;
    into[path + "|" + name] =
        std::to_string(type) + ":" + std::string(reinterpret_cast<char*>(data), dataSize);
  }
  std::vector<std::string> subKeys;
  for (DWORD i = 0;; ++i) {
    char name[256];
    DWORD nameSize = sizeof name;
    if (RegEnumKeyExA(key, i, name, &nameSize, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
      break;
    subKeys.emplace_back(name);
  }
  RegCloseKey(key);
  for (const std::string& sub : subKeys)
    Read(parent, path + "\\" + sub, into);
}

Snapshot Take() {
  Snapshot snapshot;
  Read(HKEY_LOCAL_MACHINE, kTopKey, snapshot);
  return snapshot;
}

void Clear() {
  HKEY software = nullptr;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software", 0, KEY_ALL_ACCESS | KEY_WOW64_32KEY,
                    &software) == ERROR_SUCCESS) {
    RegDeleteTreeA(software, "Kelvora");
    RegCloseKey(software);
  }
}

std::string IniText(Edition edition, const std::string& tag) {
  const auto address = [&](const char* name) {
    return std::string("http://") + name + "." + tag + ".invalid/";
  };
  return "[KelLauncher]\r\nIp=" + std::string(ProfileOf(edition).brokerHost) +
         "\r\nUrl_Fetch=" + address("Url_Fetch") + "\r\nUrl_ForgotPwd=" + address("Url_ForgotPwd") +
         "\r\nUrl_Signup=" + address("Url_Signup") +
         "\r\n[Skarrow]\r\nUrl_Notice=" + address("Url_Notice") + "\r\n";
}

bool WriteFile(const std::string& path, const std::string& bytes) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (!file)
    return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

// Runs this program as a child that imports `file` and dies at its `killAt`-th value write;
// gives its exit code.
DWORD RunChild(int killAt, Edition edition, const std::string& file) {
  char self[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, self, MAX_PATH);
  std::string command = "\"" + std::string(self) + "\" child " + std::to_string(killAt) + " " +
                        std::to_string(static_cast<int>(edition)) + " \"" + file + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                      &startup, &process)) {
    return 1000;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 1000;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return code;
}

void Import(Edition edition, const std::string& file) {
  Win32Hive hive;
  Win32ProfileReader reader;
  Import(hive, TIniFile(reader, file), edition);
}

std::string Differences(const Snapshot& got, const Snapshot& want) {
  std::string text;
  for (const auto& [name, data] : got) {
    const auto found = want.find(name);
    if (found == want.end())
      text += "  extra " + name + "\n";
    else if (found->second != data)
      text += "  changed " + name + "\n";
  }
  for (const auto& [name, data] : want) {
    if (!got.count(name))
      text += "  missing " + name + "\n";
  }
  return text;
}

struct Case {
  const char* what;
  bool reimport;  // the edition was imported before from an installation with other addresses
};

int Run(const std::string& folder) {
  const std::string oldFile = folder + "old\\KelLauncher.INI";
  const std::string newFile = folder + "new\\KelLauncher.INI";
  const std::string otherFile = folder + "other\\KelLauncher.INI";
  for (const char* sub : {"old", "new", "other"})
    CreateDirectoryA((folder + sub).c_str(), nullptr);
  if (!WriteFile(oldFile, IniText(Edition::Latino, "old")) ||
      !WriteFile(newFile, IniText(Edition::Latino, "new")) ||
      !WriteFile(otherFile, IniText(Edition::Internacional, "other"))) {
    std::fprintf(stderr, "cannot write the installation files in %s\n", folder.c_str());
    return 1;
  }
  const int writes = static_cast<int>(EditionKeyValues.size()) + 2;  // record, values, emptied
  const Case cases[] = {{"a first import", false},
                        {"a re-import after the installation's addresses changed", true}};
  int failures = 0;
  for (const Case& c : cases) {
    // The other edition imported and the client's own key set: neither may change.
    const auto arrange = [&] {
      Clear();
      Import(Edition::Internacional, otherFile);
      Win32Hive hive;
      hive.WriteValues(RegistryRoot::LocalMachine, ActiveKeyPath, true,
                       {{"Url_Signup", TextData("client's own")}, {"Version", IntegerData(400)}});
      if (c.reimport)
        Import(Edition::Latino, oldFile);
    };
    arrange();
    const Snapshot before = Take();
    Import(Edition::Latino, newFile);
    const Snapshot imported = Take();
    if (imported == before) {
      std::fprintf(stderr, "%s: the import changed nothing\n", c.what);
      ++failures;
      continue;
    }
    int killed = 0;
    for (int k = 1;; ++k) {
      arrange();
      const DWORD code = RunChild(k, Edition::Latino, newFile);
      if (code == 0)
        break;
      if (code != kKilled) {
        std::fprintf(stderr, "%s, kill at write %d: the child ended with %lu\n", c.what, k,
                     static_cast<unsigned long>(code));
        ++failures;
        break;
      }
      ++killed;
      Win32Hive hive;
      try {
        FinishInterruptedWrite(hive);
      } catch (const std::exception& error) {
        std::fprintf(stderr, "%s, killed at write %d: the next start failed: %s\n", c.what, k,
                     error.what());
        ++failures;
        continue;
      }
      const Snapshot after = Take();
      if (after != before && after != imported) {
        std::fprintf(stderr,
                     "%s, killed at write %d: the keys are neither as before nor as imported\n"
                     "against before:\n%sagainst imported:\n%s",
                     c.what, k, Differences(after, before).c_str(),
                     Differences(after, imported).c_str());
        ++failures;
      }
    }
    std::printf("%s: %d kills\n", c.what, killed);
    if (killed != writes) {
      std::fprintf(stderr, "%s: %d writes killed, the import makes %d\n", c.what, killed, writes);
      ++failures;
    }
  }
  Clear();
  return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "child")
    return Child(std::atoi(argv[2]), static_cast<Edition>(std::atoi(argv[3])), argv[4]);
  char temp[MAX_PATH] = {};
  GetTempPathA(MAX_PATH, temp);
  const std::string folder =
      std::string(temp) + "duarelle-import-kill-" + std::to_string(GetCurrentProcessId()) + "\\";
  CreateDirectoryA(folder.c_str(), nullptr);
  int result = 1;
  try {
    result = Run(folder);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "failed: %s\n", error.what());
  }
  for (const char* sub : {"old", "new", "other"}) {
    DeleteFileA((folder + sub + "\\KelLauncher.INI").c_str());
    RemoveDirectoryA((folder + sub).c_str());
  }
  RemoveDirectoryA(folder.c_str());
  return result;
}
