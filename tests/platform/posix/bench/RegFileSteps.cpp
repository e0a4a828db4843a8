// The launcher's own writes on a registry file, for counting what each costs on disk
// (`strace -f -c -e trace=rename,renameat,renameat2,fsync,fdatasync`):
//   regfile-steps DIR setup       the client's key in DIR/registry.reg and an installation of
//                                 each edition on DIR/drive_c
//   regfile-steps DIR first-run   detection as at a first start: searches, imports both files
//   regfile-steps DIR click EDITION   a click on Latino or Internacional (no client is started)
//   regfile-steps DIR load        reads DIR/registry.reg as a start does and prints the time and
//                                 the speed
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "discovery/EditionDetection.h"
#include "doubles/RecordedDetection.h"
#include "editions/Activation.h"
#include "editions/EditionProfiles.h"
#include "editions/KeyPaths.h"
#include "platform/api/Registry.h"
#include "platform/posix/PosixFileSystem.h"
#include "platform/posix/RegFileHive.h"
#include "platform/rules/FileProfileReader.h"

namespace fs = std::filesystem;

namespace {

int Setup(const fs::path& dir) {
  RegFileHive hive(dir / "registry.reg");
  TRegistry registry(hive);
  registry.SetRootKey(HKEY_LOCAL_MACHINE);
  const EditionProfile& client = ProfileOf(Edition::Internacional);
  registry.WriteValues(ActiveKeyPath, true,
                       {{"Location", TextData("C:\\Antes\\")},
                        {"BuddyIP", TextData(client.buddyHost)},
                        {"Version", IntegerData(400)}});
  for (const Edition edition : AllEditions) {
    const fs::path folder = dir / "drive_c" / "Juegos" / ProfileOf(edition).subkeyName;
    fs::create_directories(folder);
    std::ofstream(folder / "KelLauncher.INI", std::ios::binary)
        << "[KelLauncher]\r\nIp=" << ProfileOf(edition).brokerHost << "\r\n";
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s DIR setup|first-run|click EDITION\n", argv[0]);
    return 2;
  }
  const fs::path dir = argv[1];
  const std::string what = argv[2];
  try {
    if (what == "setup")
      return Setup(dir);
    RegFileHive hive(dir / "registry.reg");
    if (what == "first-run") {
      PosixFileSystem drive((dir / "drive_c").string());
      FileProfileReader profiles(drive);
      RecordedDetection(hive, drive, profiles).Run();
      return 0;
    }
    if (what == "load") {
      const auto start = std::chrono::steady_clock::now();
      const bool found =
          hive.OpenKey(RegistryRoot::LocalMachine, EditionsKeyPath, false) != nullptr;
      const double seconds =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      const double megabytes = static_cast<double>(fs::file_size(dir / "registry.reg")) / 1e6;
      std::printf("load: %.1f MB in %.3f s, %.0f MB/s%s\n", megabytes, seconds, megabytes / seconds,
                  found ? "" : " (no edition keys)");
      return 0;
    }
    if (what == "click" && argc > 3) {
      for (Edition edition : AllEditions) {
        if (ProfileOf(edition).subkeyName == argv[3]) {
          ActivateEdition(hive, edition);
          return 0;
        }
      }
      return 2;
    }
  } catch (const Exception& failure) {
    std::fprintf(stderr, "regfile-steps: %s\n", failure.Message().c_str());
    return 1;
  }
  return 2;
}
