#pragma once

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "discovery/EditionDetection.h"
#include "platform/toolkit/widgets/Toolkit.h"

class DriveSearch;
struct Machine;

// Edition detection as the launcher window shows it, run from the message loop one step at a
// time: the keys are read, then (where one is missing) the drive is searched on threads of its
// own under the banner, with the count of folders read over it once the search takes long, and
// each file found is examined once the events waiting have been handled. Meanwhile the window
// answers the system but no control other than its frame (the application is busy). A close
// cancels the search, or ends detection after the import that runs.
//
// A search that the start-up began before the window was made (it knew that one would be needed)
// is taken as this detection's own, so that the drive is read while the window is made; where
// the keys turn out sound after all, it is cancelled unused.
class DetectionPresenter {
 public:
  // What the window shows of detection.
  struct Window {
    TForm& form;
    TImage& banner;
    TLabel& count;
    // True while detection runs: the window's keys are not acted on.
    bool& detecting;
    std::function<void(Edition)> showChoice;
    std::function<void(std::string_view)> showMessage;
  };
  // `ended` runs once detection has ended: with the failure that ended it, if one did (the
  // banner is down by then). `searchAhead`: the drive search already under way, if any.
  DetectionPresenter(Machine& machine, bool searchAgain, Window window,
                     std::function<void(std::exception_ptr failure)> ended,
                     std::unique_ptr<DriveSearch> searchAhead = nullptr);
  ~DetectionPresenter();
  DetectionPresenter(const DetectionPresenter&) = delete;
  DetectionPresenter& operator=(const DetectionPresenter&) = delete;

  // Posts the first step to the message loop; later calls do nothing.
  void Start();
  bool Started() const { return started_; }
  // True from the first step until detection has ended.
  bool Running() const { return running_; }
  // True once the drive was searched to its end without finding `edition`.
  bool NotFound(Edition edition) const { return detection_.NotFound(edition); }

 private:
  void ReadKeys();
  void SearchEnded();
  void ExamineNext();
  void Tick();
  // The user closed the window: a search is cancelled; detection ends where it is.
  void Cancel();
  // Takes the banner down and tells the window; with the failure, if one ended it.
  void End(std::exception_ptr failure);
  // Runs a step; a failure it raises ends detection.
  void Step(const std::function<void()>& step);
  TApplication& Application() const { return window_.form.Application(); }

  Machine& machine_;
  Window window_;
  std::function<void(std::exception_ptr)> ended_;
  EditionDetection detection_;
  bool started_ = false;
  bool running_ = false;
  std::unique_ptr<DriveSearch> search_;
  std::optional<TApplication::BusyScope> busy_;
  unsigned timer_ = 0;
  std::chrono::steady_clock::time_point searchStart_;
  std::chrono::steady_clock::time_point countShown_;
  // Tasks posted from the search's thread hold it: they do nothing once the presenter is gone.
  std::shared_ptr<DetectionPresenter*> self_;
};
