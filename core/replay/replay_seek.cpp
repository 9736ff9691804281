/*
 * Keeps two runs of one recording: the scanner moves forward and leaves snapshots behind it, and
 * the shown run is moved about by restoring one and stepping on. A jump first scans as far as its
 * target, so the snapshots up to there exist before the nearest is looked up. Snapshots come from
 * the scanner alone, which keeps the list sorted for the binary search.
 */
#include "core/replay/replay_seek.h"

#include <algorithm>

namespace quorvex {

// The shown run copies the catalogue pointer before the scanner takes it by move, which relies on
// shown_ being declared before scanner_.
ReplaySeeker::ReplaySeeker(const Replay& replay, std::shared_ptr<const Catalogue> catalogue,
                           const std::string& campaignPath, int32_t firstInterval)
    : replay_(replay),
      shown_(std::make_unique<ReplayRun>(replay, catalogue, campaignPath)),
      scanner_(std::make_unique<ReplayRun>(replay, std::move(catalogue), campaignPath)),
      interval_(std::max(1, firstInterval)) {
  shown_->Prepare();
  scanner_->Prepare();
  Keep();
}

ReplaySeeker::~ReplaySeeker() = default;

int32_t ReplaySeeker::ScannedTo() const { return scanner_->StepsDone(); }

void ReplaySeeker::Keep() {
  auto snapshot = std::make_unique<ReplaySnapshot>();
  scanner_->Save(*snapshot);
  snapshots_.push_back(std::move(snapshot));
  if (snapshots_.size() <= MaxSnapshots) return;
  interval_ *= 2;
  // Starting at interval 256, the 65th snapshot (step 16384) doubles it to 512 and leaves 33, the
  // one at step 0 among them.
  std::erase_if(snapshots_, [&](const std::unique_ptr<ReplaySnapshot>& s) { return s->Step() % interval_ != 0; });
}

bool ReplaySeeker::ScanAhead(int32_t steps) {
  for (int32_t i = 0; i < steps && !scannedAll_; ++i) {
    if (!scanner_->Step()) {
      scannedAll_ = true;
      break;
    }
    if (scanner_->StepsDone() % interval_ == 0) Keep();
    scannedAll_ = scanner_->StepsDone() >= replay_.steps;
  }
  return !scannedAll_;
}

void ReplaySeeker::ScanTo(int32_t step) {
  while (!scannedAll_ && scanner_->StepsDone() < step) ScanAhead(step - scanner_->StepsDone());
}

void ReplaySeeker::JumpTo(int32_t step) {
  step = std::clamp(step, 0, replay_.steps);
  ScanTo(step);
  const auto after = std::upper_bound(snapshots_.begin(), snapshots_.end(), step,
                                      [](int32_t s, const std::unique_ptr<ReplaySnapshot>& snapshot) {
                                        return s < snapshot->Step();
                                      });
  const int32_t here = shown_->StepsDone();
  if (after != snapshots_.begin()) {
    const ReplaySnapshot& nearest = **std::prev(after);
    // With snapshots at 512 and 768 and the shown run at 700, a jump to 750 just steps on, while
    // one to 600 restores 512 and runs 88 steps.
    if (here > step || here < nearest.Step()) shown_->Restore(nearest);
  }
  shown_->RunTo(step);
}

std::vector<int32_t> ReplaySeeker::SnapshotSteps() const {
  std::vector<int32_t> steps;
  for (const auto& s : snapshots_) steps.push_back(s->Step());
  return steps;
}

size_t ReplaySeeker::SnapshotBytes() const {
  size_t n = 0;
  for (const auto& s : snapshots_) n += s->Bytes();
  return n;
}

}  // namespace quorvex
