#pragma once

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/posix/WineRegText.h"

// Writing values through a prefix's running Wine: the file `reg import` reads and the one
// `reg export` writes, by this program's names and by Wine's.
struct RegExchange {
  std::filesystem::path folder;
  std::string windowsFolder;
  std::string stem;

  std::filesystem::path ImportFile() const { return folder / (stem + "-import.reg"); }
  std::filesystem::path ExportFile() const { return folder / (stem + "-export.reg"); }
  std::string WindowsImportFile() const { return windowsFolder + stem + "-import.reg"; }
  std::string WindowsExportFile() const { return windowsFolder + stem + "-export.reg"; }
};

// Where the files go in the prefix `prefix`, named for this process.
RegExchange ExchangeIn(const std::filesystem::path& prefix);

// Removes the two files when it goes.
struct RemovedAtEnd {
  std::filesystem::path a, b;
  ~RemovedAtEnd();
};

// Writes the file `reg import` reads, setting the values of the key `keyLine` ("[...]").
bool WriteImportFile(const std::filesystem::path& file, const std::string& keyLine,
                     const std::vector<WineRegValue>& values);

// The key's values in what `reg export` wrote; nothing when they cannot be read.
std::optional<std::vector<WineRegValue>> ExportedValuesIn(std::ifstream& in,
                                                          const std::string& keyLine);

// The name of the first of `values` that is not among `now` as written.
std::optional<std::u16string> FirstNotReadBack(const std::vector<WineRegValue>& values,
                                               const std::vector<WineRegValue>& now);
