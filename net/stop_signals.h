// SIGINT and SIGTERM as events of the Qt event loop, for the dedicated
// server's clean stop: the signals are blocked in every thread and read from
// a signal descriptor that the event loop watches, so the stop runs as an
// ordinary handler between two ticks, never inside one.
#pragma once

#include <functional>
#include <memory>

class QSocketNotifier;

namespace quorvex {

// Blocks SIGINT and SIGTERM in the calling thread and every thread it makes
// later. Call it first thing in main, before any thread exists.
void BlockStopSignals();

class StopSignals {
 public:
  // onSignal gets the signal's number (SIGINT or SIGTERM), on the event
  // loop's thread. The signals must have been blocked (BlockStopSignals).
  explicit StopSignals(std::function<void(int)> onSignal);
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

  bool Watching() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
  std::unique_ptr<QSocketNotifier> notifier_;
  std::function<void(int)> onSignal_;
};

}  // namespace quorvex
