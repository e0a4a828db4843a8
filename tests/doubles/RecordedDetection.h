#pragma once

#include <string>
#include <vector>

#include "discovery/EditionDetection.h"

class FileSystem;
class ProfileReader;
class RegistryHive;

// Edition detection run to its end without a window: its steps one after the other, as the
// launcher runs them, the drive search waited for. What a window would have been told is
// recorded in order: "paint" (the banner drawn before the search), "show <edition>" for each
// choice, "message <text>", and, where `notes` is asked for, "no installation" for the
// machine's notes. A failure is raised after what came before it was recorded.
struct RecordedDetection {
  RecordedDetection(RegistryHive& hive, FileSystem& searched, ProfileReader& reader)
      : registry(hive), drive(searched), profiles(reader) {}

  RegistryHive& registry;
  FileSystem& drive;
  ProfileReader& profiles;
  bool searchAgain = false;
  Editions table = EditionTable;
  bool notes = false;

  std::vector<std::string> events;
  // The choices shown and messages told, without the rest.
  std::vector<std::string> shown;

  // Runs detection; the events of this run are added to those before.
  void Run();
};
