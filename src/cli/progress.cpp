/*
 * Counts the commands written during a labelled phase under one mutex, because Tick runs on the
 * writing thread. A line goes out every kLineEvery ticks.
 */
#include "cli/progress.h"

namespace rm::cli {

void Progress::Begin(std::string label) {
  std::lock_guard lock(mutex_);
  label_ = std::move(label);
  count_ = 0;
}

void Progress::Tick() {
  std::lock_guard lock(mutex_);
  // Ticks outside a Begin/End phase are not counted.
  if (label_.empty()) return;
  ++count_;
  if (!quiet_ && count_ % kLineEvery == 0) err_ << label_ << ": " << count_ << " commands\n" << std::flush;
}

void Progress::End() {
  std::lock_guard lock(mutex_);
  if (!label_.empty() && count_ > 0 && !quiet_) err_ << label_ << ": " << count_ << " commands, done\n" << std::flush;
  label_.clear();
}

size_t Progress::count() const {
  std::lock_guard lock(mutex_);
  return count_;
}

}  // namespace rm::cli
