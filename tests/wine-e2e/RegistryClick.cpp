// One launcher's click on the real registry, for the runs where several launchers click at
// once under Wine:
//   e2e_registry_click setup           both edition keys, every value naming its edition, and
//                                      the client's key
//   e2e_registry_click click EDITION   says "ready", waits for a line on standard input, then
//                                      copies the edition into the client's key as a click does
//                                      and says "done" or "failed: MESSAGE"
//   e2e_registry_click check           says "whole EDITION", or "mixed" with each value's edition
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "ClientValues.h"
#include "editions/Activation.h"
#include "editions/EditionProfiles.h"
#include "editions/KeyPaths.h"
#include "platform/api/Registry.h"
#include "platform/win32/Win32Hive.h"

namespace {

std::string ValueFor(Edition edition, const std::string& name) {
  return std::string(ProfileOf(edition).subkeyName) + " " + name;
}

int Setup(Win32Hive& hive) {
  TRegistry registry(hive);
  registry.SetRootKey(HKEY_LOCAL_MACHINE);
  for (const Edition edition : AllEditions) {
    std::vector<NamedValue> values;
    for (const std::string name : kClientValues) {
      if (name == "Version")
        values.push_back({name, IntegerData(static_cast<int>(edition) + 400)});
      else
        values.push_back({name, TextData(ValueFor(edition, name))});
    }
    registry.WriteValues(EditionsKeyPath + EditionSuffix(edition), true, values);
  }
  registry.WriteValues(ActiveKeyPath, true, {{"Version", IntegerData(1)}});
  return 0;
}

int Click(Win32Hive& hive, const std::string& name) {
  for (const Edition edition : AllEditions) {
    if (ProfileOf(edition).subkeyName != name)
      continue;
    std::cout << "ready" << std::endl;
    std::string go;
    std::getline(std::cin, go);
    try {
      ActivateEdition(hive, edition);
    } catch (const ERegistryException& failure) {
      std::cout << "failed: " << failure.Message() << std::endl;
      return 1;
    }
    std::cout << "done" << std::endl;
    return 0;
  }
  std::cerr << "no edition " << name << "\n";
  return 2;
}

int Check(Win32Hive& hive) {
  TRegistry active(hive);
  active.SetRootKey(HKEY_LOCAL_MACHINE);
  if (!active.OpenKey(ActiveKeyPath, false)) {
    std::cout << "no client key" << std::endl;
    return 1;
  }
  std::vector<std::string> owners;
  for (const std::string name : kClientValues) {
    std::string owner = "neither";
    for (const Edition edition : AllEditions) {
      const bool same = name == "Version"
                            ? active.GetData(name) == IntegerData(static_cast<int>(edition) + 400)
                            : active.GetData(name) == TextData(ValueFor(edition, name));
      if (same)
        owner = std::string(ProfileOf(edition).subkeyName);
    }
    owners.push_back(name + "=" + owner);
  }
  std::string first = owners[0].substr(owners[0].find('=') + 1);
  bool whole = first != "neither";
  for (const std::string& owner : owners)
    whole = whole && owner.substr(owner.find('=') + 1) == first;
  if (whole) {
    std::cout << "whole " << first << std::endl;
    return 0;
  }
  std::cout << "mixed";
  for (const std::string& owner : owners)
    std::cout << " " << owner;
  std::cout << std::endl;
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  Win32Hive hive;
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "setup")
    return Setup(hive);
  if (mode == "click" && argc > 2)
    return Click(hive, argv[2]);
  if (mode == "check")
    return Check(hive);
  std::cerr << "usage: e2e_registry_click setup | click EDITION | check\n";
  return 2;
}
