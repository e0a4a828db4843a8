#include "ui/DetectionPresenter.h"

#include <utility>
#include <vector>

#include "discovery/DriveSearch.h"
#include "platform/seams/Machine.h"
#include "platform/seams/MachineNotes.h"
#include "ui/Launcher.h"

namespace {

// A search that ends within this time is never waited for with the window answering: it looks
// exactly as when nothing else ran meanwhile.
constexpr std::chrono::milliseconds kQuietSearch{50};
// The count shows once the search has run this long, and changes at most this often.
constexpr std::chrono::milliseconds kProgressAfter{1000};
constexpr std::chrono::milliseconds kProgressEvery{250};
// How often the count is looked at while the search runs.
constexpr unsigned kLookEveryMs = 25;

}  // namespace

DetectionPresenter::DetectionPresenter(Machine& machine, bool searchAgain, Window window,
                                       std::function<void(std::exception_ptr)> ended,
                                       std::unique_ptr<DriveSearch> searchAhead)
    : machine_(machine),
      window_(std::move(window)),
      ended_(std::move(ended)),
      detection_(machine.registry, machine.drive, machine.profiles, searchAgain),
      search_(std::move(searchAhead)),
      self_(std::make_shared<DetectionPresenter*>(this)) {}

DetectionPresenter::~DetectionPresenter() {
  *self_ = nullptr;
  if (timer_ != 0) {
    Application().KillTimer(timer_);
  }
  // The search's threads are done before what they write into goes.
  search_.reset();
}

void DetectionPresenter::Start() {
  if (started_) {
    return;
  }
  started_ = true;
  Application().Post([self = self_] {
    if (*self != nullptr) {
      (*self)->Step([presenter = *self] { presenter->ReadKeys(); });
    }
  });
}

void DetectionPresenter::Step(const std::function<void()>& step) {
  try {
    step();
  } catch (...) {
    End(std::current_exception());
  }
}

void DetectionPresenter::ReadKeys() {
  running_ = true;
  DetectionDone = true;
  window_.detecting = true;
  Application().OnQuitRequest = [this] { Cancel(); };
  window_.banner.Show();
  for (Edition edition : detection_.ReadKeys()) {
    window_.showChoice(edition);
  }
  if (!detection_.NeedsSearch()) {
    End(nullptr);
    return;
  }
  // The banner is on the screen before the search is waited for, whatever the window does
  // meanwhile.
  window_.form.Repaint();
  searchStart_ = std::chrono::steady_clock::now();
  TApplication& application = Application();
  if (search_ == nullptr) {
    search_ = std::make_unique<DriveSearch>(machine_.drive);
  }
  search_->WhenEnded([&application, self = self_] {
    application.Post([self] {
      if (*self != nullptr) {
        (*self)->Step([presenter = *self] { presenter->SearchEnded(); });
      }
    });
  });
  busy_.emplace(application);
  if (search_->WaitFor(kQuietSearch)) {
    SearchEnded();
    return;
  }
  timer_ = application.SetTimer(kLookEveryMs, [this] { Tick(); });
}

void DetectionPresenter::Tick() {
  if (search_ == nullptr || search_->Ended()) {
    return;
  }
  const auto now = std::chrono::steady_clock::now();
  if (now - searchStart_ >= kProgressAfter && now - countShown_ >= kProgressEvery) {
    countShown_ = now;
    window_.count.SetCaption(SearchProgressText(search_->FoldersRead()));
    window_.count.Show();
  }
}

void DetectionPresenter::SearchEnded() {
  // Told twice where the search ended during the quiet wait; cancelled, it is gone.
  if (search_ == nullptr || !running_) {
    return;
  }
  if (timer_ != 0) {
    Application().KillTimer(timer_);
    timer_ = 0;
  }
  const std::unique_ptr<DriveSearch> search = std::move(search_);
  search->Wait();
  detection_.TakeFound(search->Found());
  if (detection_.FoundNothing()) {
    if (machine_.notes != nullptr) {
      machine_.notes->NoInstallationFound();
    }
    window_.showMessage(kNoVersionFound);
    End(nullptr);
    return;
  }
  ExamineNext();
}

void DetectionPresenter::ExamineNext() {
  if (!running_) {
    return;
  }
  for (Edition edition : detection_.ExamineNext()) {
    window_.showChoice(edition);
  }
  if (detection_.Done()) {
    detection_.Finish();
    End(nullptr);
    return;
  }
  // A close waits for the import that runs, never for the ones after it.
  Application().PostIdle([self = self_] {
    if (*self != nullptr) {
      (*self)->Step([presenter = *self] { presenter->ExamineNext(); });
    }
  });
}

void DetectionPresenter::Cancel() {
  if (!running_) {
    return;
  }
  // Nothing is written after a close: the search is cancelled and its threads are done.
  search_.reset();
  End(nullptr);
}

void DetectionPresenter::End(std::exception_ptr failure) {
  if (!running_) {
    return;
  }
  running_ = false;
  if (timer_ != 0) {
    Application().KillTimer(timer_);
    timer_ = 0;
  }
  search_.reset();
  busy_.reset();
  Application().OnQuitRequest = nullptr;
  window_.detecting = false;
  window_.count.Hide();
  window_.banner.Hide();
  if (ended_) {
    ended_(failure);
  }
}
