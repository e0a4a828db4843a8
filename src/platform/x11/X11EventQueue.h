#pragma once

// Internal to the X11 host: the events waiting for the program, and a pipe that wakes a wait on
// the X connection for a quit request or a wake posted meanwhile (from a signal handler or
// another thread too: the write is all it does).

#include <deque>

#include "platform/seams/WindowHost.h"

class X11EventQueue {
 public:
  X11EventQueue();
  ~X11EventQueue();
  X11EventQueue(const X11EventQueue&) = delete;
  X11EventQueue& operator=(const X11EventQueue&) = delete;

  void Push(const HostEvent& event) { events_.push_back(event); }
  // An event that carries nothing but its kind and window.
  void Push(HostEventKind kind, NativeWindow* window = nullptr);
  bool Empty() const { return events_.empty(); }
  // The oldest event, taken off the queue; the queue must not be empty.
  HostEvent Take();

  // Asks for a Quit behind what is queued; a poll of WakeFd() ends for it.
  void PostQuit();
  // The end of the pipe to poll for reading, or -1 when there is none.
  int WakeFd() const { return wakeRead_; }
  // Asks for a Wake; a poll of WakeFd() ends for it.
  void Wake();
  // Queues a Quit for each quit request written to the pipe and one Wake for the wakes among
  // them, in the order they came; true when there was one.
  bool TakeWakes();

  // Forgets the releases of a button already taken from the server (the end of a move).
  void DropReleases(HostButton button);
  // Events for a window that is gone cannot be delivered.
  void Forget(const NativeWindow& window);

 private:
  std::deque<HostEvent> events_;
  int wakeRead_ = -1;
  int wakeWrite_ = -1;
};
