// Jumping to any tick of a recording. Stepping a long recording from its
// start takes a second or more, so the run keeps copies of the world on the
// way (snapshots) and a jump steps on from the nearest one at or before the
// tick. A second run scans the recording ahead of the shown one (a little
// at a time, when the window is idle, or all at once for a jump beyond it)
// and takes a snapshot every `Interval()` ticks. At most MaxSnapshots are
// kept: past that every other one is dropped and the interval doubles, so a
// recording of any length holds a bounded number of copies, and a jump never
// steps more than one interval.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/replay/replay_format.h"
#include "core/replay/replay_run.h"

namespace quorvex {

struct Catalogue;

class ReplaySeeker {
 public:
  static constexpr int32_t FirstInterval = 256;
  static constexpr size_t MaxSnapshots = 64;

  // The replay is read, not copied: it must outlive the seeker. Both runs
  // play the records before the first step.
  ReplaySeeker(const Replay& replay, std::shared_ptr<const Catalogue> catalogue, const std::string& campaignPath,
               int32_t firstInterval = FirstInterval);
  ~ReplaySeeker();
  ReplaySeeker(const ReplaySeeker&) = delete;
  ReplaySeeker& operator=(const ReplaySeeker&) = delete;

  // The shown run: step it on as usual; a jump moves it.
  ReplayRun& Run() { return *shown_; }
  const ReplayRun& Run() const { return *shown_; }

  // Makes the shown run stand after `step` steps (clamped to the recording):
  // from where it stands when that is nearer, else from the nearest
  // snapshot at or before `step`.
  void JumpTo(int32_t step);

  // Scans at most `steps` steps further; false once the whole recording is
  // scanned.
  bool ScanAhead(int32_t steps);
  int32_t ScannedTo() const;
  bool ScannedAll() const { return scannedAll_; }

  int32_t Interval() const { return interval_; }
  size_t SnapshotCount() const { return snapshots_.size(); }
  // The ticks the snapshots were taken at, in order.
  std::vector<int32_t> SnapshotSteps() const;
  size_t SnapshotBytes() const;

 private:
  void ScanTo(int32_t step);
  void Keep();

  const Replay& replay_;
  std::unique_ptr<ReplayRun> shown_;
  std::unique_ptr<ReplayRun> scanner_;
  bool scannedAll_ = false;
  int32_t interval_;
  std::vector<std::unique_ptr<ReplaySnapshot>> snapshots_;  // by step
};

}  // namespace quorvex
