#pragma once

#include <string_view>

#include "editions/EditionProfiles.h"

class RegistryHive;
class FileSystem;
class MachineNotes;
class ProfileReader;
class DriveSearch;

// What edition detection drives in the launcher window.
class DetectionView {
 public:
  // Draws the window once, at once, before the drive is searched.
  virtual void PaintNow() = 0;
  // Runs on the detection's thread while the drive is searched on others, until `search` has
  // ended. Returns false when the user closed the window meanwhile: the search is then
  // cancelled and detection ends without writing anything. By default it only waits.
  virtual bool AwaitSearch(DriveSearch& search);
  // Asked between the files that detection examines: false when the user closed the window
  // meanwhile, and detection ends after the import that ran.
  virtual bool MayGoOn() { return true; }
  // Makes the edition's label, then its bar, visible.
  virtual void ShowChoice(Edition edition) = 0;
  // A plain modal message box; returns when it has been closed.
  virtual void ShowMessage(std::string_view text) = 0;

 protected:
  ~DetectionView() = default;
};

// Finds the installed editions of `table`: from the edition keys when all exist, else from the
// client's INI files on drive C:, importing each file of an edition whose key was missing. The
// drive is searched on threads of its own while `view` waits for it; every registry access and
// every call of `view` happens on the calling thread. Raises ERegistryException; what was done
// before a failure stays done. `notes`, when given, hears of a search that found nothing, before
// the user's message is shown. `searchAgain` searches even where all keys exist and imports every
// file found as a first run does (an installation moved since it was recorded is recorded where it
// is now); the keys of editions not found are kept.
void DetectEditions(RegistryHive& registry, FileSystem& drive, ProfileReader& profiles,
                    DetectionView& view, MachineNotes* notes = nullptr, bool searchAgain = false,
                    Editions table = EditionTable);
