#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

// The plainest full walk of a folder tree a program of this system can make: each folder
// listed once, on a number of threads, counting what it sees. What it takes is the floor any
// search of that tree can reach here.
struct WalkCounts {
  std::atomic<long long> folders{0}, files{0}, matches{0};
};

// A folder still to be listed, as the system's listing opens it.
class PendingFolder {
 public:
  virtual ~PendingFolder() = default;
  // Lists the folder, counting its files; appends the folders in it to `below`.
  virtual void List(WalkCounts& counts, std::vector<std::unique_ptr<PendingFolder>>& below) = 0;
};

// The folder the walk starts at, listed with `way` (the system's own name for a listing), or
// null with a message when that way is unknown or the folder cannot be opened.
std::unique_ptr<PendingFolder> StartFolder(const std::string& way, const std::string& folder,
                                           std::string& problem);
// The ways this system can list, for the usage text.
const char* ListingWays();

// Whether `name` is the client's installation file, letter case aside.
bool IsInstallationFile(const char* name, std::size_t size);
