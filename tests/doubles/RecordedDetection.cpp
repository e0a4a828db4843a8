#include "doubles/RecordedDetection.h"

#include "discovery/DriveSearch.h"

void RecordedDetection::Run() {
  const auto show = [this](Edition edition) {
    const std::string name(ProfileOf(edition, table).subkeyName);
    events.push_back("show " + name);
    shown.push_back(name);
  };
  EditionDetection detection(registry, drive, profiles, searchAgain, table);
  for (Edition edition : detection.ReadKeys()) {
    show(edition);
  }
  if (!detection.NeedsSearch()) {
    return;
  }
  events.emplace_back("paint");
  {
    DriveSearch search(drive);
    search.Wait();
    detection.TakeFound(search.Found());
  }
  if (detection.FoundNothing()) {
    if (notes) {
      events.emplace_back("no installation");
    }
    events.push_back("message " + std::string(kNoVersionFound));
    shown.emplace_back(kNoVersionFound);
    return;
  }
  while (!detection.Done()) {
    for (Edition edition : detection.ExamineNext()) {
      show(edition);
    }
  }
  detection.Finish();
}
