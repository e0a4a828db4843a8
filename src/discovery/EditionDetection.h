#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editions/EditionProfiles.h"
#include "platform/api/ProgramTexts.h"
#include "platform/api/StringList.h"

class FileSystem;
class RegistryHive;
class ProfileReader;

// An installation file larger than this is passed over without being read: the client's own is
// a few kilobytes, and reading a huge one (gigabytes, sparse) would hold the window up.
inline constexpr std::uint64_t kLargestInstallationFile = 1024 * 1024;

// What the user is told when the drive holds no installation of any edition: kNoVersionFound,
// with the program's other texts.

// Finds the installed editions of a table, in steps that the caller runs one at a time (the
// launcher from its message loop, a test one after the other): from the edition keys when all
// are sound, else from the client's INI files on drive C:, importing each file of an edition
// whose key was missing. The drive search itself is the caller's (DriveSearch), between
// ReadKeys and TakeFound. Every step touches the registry on the calling thread and may raise
// ERegistryException; what was done before a failure stays done. Searching again searches even
// where all keys are sound and imports every file found as a first run does (an installation
// moved since it was recorded is recorded where it is now); the keys of editions not found are
// kept.
class EditionDetection {
 public:
  EditionDetection(RegistryHive& registry, FileSystem& drive, ProfileReader& profiles,
                   bool searchAgain = false, Editions table = EditionTable);

  // Reads the edition keys. Where every one is sound (and not searching again) the versions are
  // brought up to the client's: every edition is offered, which is returned, and no search is
  // needed.
  std::vector<Edition> ReadKeys();
  bool NeedsSearch() const { return needsSearch_; }
  // The paths the search found, in its order.
  void TakeFound(const TStringList& found);
  bool FoundNothing() const { return found_.empty(); }
  // True once every file found was examined.
  bool Done() const { return next_ >= found_.size(); }
  // Examines the next file found, importing it where its edition's key was not sound: the
  // editions whose choices to show now, in order. A version check that fails ends detection
  // (Done, and Finish raises the failure). The versions are brought up to the client's
  // once its own edition is imported (or every file examined), whatever the search's order.
  std::vector<Edition> ExamineNext();
  // After the last file: raises the failure of a version check left for the end.
  void Finish();
  // True once the whole drive was searched and every file examined without one of `edition`.
  bool NotFound(Edition edition) const {
    return searched_ && Done() && !abandoned_ && !seen_[IndexOf(edition)];
  }

 private:
  void SyncVersionsOrDefer();
  // Whether the key of the edition the client's key names is sound or was imported in this
  // run (true where the client's key names none).
  bool ClientEditionImported();
  // The version check failed: detection ends; the choices to show before its failure.
  std::vector<Edition> FailedCheck(bool ofThisFile);

  // Whether the file at `path` is larger than kLargestInstallationFile (or cannot be opened).
  bool TooLarge(const std::string& path) const;

  RegistryHive& hive_;
  FileSystem& drive_;
  ProfileReader& profiles_;
  bool searchAgain_;
  Editions table_;
  bool needsSearch_ = false;
  // What each edition's key held before anything was imported, by its place in the table.
  std::vector<bool> present_;  // sound: every value an import writes, each of its type
  std::vector<bool> existed_;  // there, sound or not
  std::vector<bool> imported_;
  std::vector<bool> seen_;  // a file of it was examined
  bool searched_ = false;
  std::vector<std::string> found_;
  std::size_t next_ = 0;
  // An import was made since the last version check.
  bool syncDue_ = false;
  // Editions found whose choices wait for that check.
  std::vector<Edition> waiting_;
  // A version check that failed only because the client's edition has a damaged key not
  // mended yet.
  std::optional<std::string> deferred_;
  // A version check that failed, raised by Finish; files left unexamined by it.
  std::exception_ptr failure_;
  bool abandoned_ = false;
};
