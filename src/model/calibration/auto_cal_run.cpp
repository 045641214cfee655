#include "model/calibration/auto_cal_run.h"

#include <algorithm>

#include "base/log.h"
#include "model/calibration/auto_cal_choice.h"
#include "model/calibration/auto_cal_results.h"

namespace rm {

void AutoCalShared::Heard(int status, int64_t) {
  status_ = status;
  ++heard_;
}

void AutoCalShared::Want(IrcData kind, uint8_t channel) {
  std::lock_guard lock(mutex_);
  wanted_.emplace_back(kind, channel);
}

std::optional<std::pair<IrcData, uint8_t>> AutoCalShared::NextWanted() {
  std::lock_guard lock(mutex_);
  if (wanted_.empty()) return std::nullopt;
  auto next = wanted_.front();
  wanted_.pop_front();
  return next;
}

bool SendAutoCalControl(DeviceLink& link, uint8_t on, uint8_t eq_mode) { return link.IRC_Ctrl(on, 0, eq_mode, true); }

namespace {

class Run {
 public:
  Run(DeviceLink& link, AutoCalShared& shared, const std::atomic<bool>& abandon)
      : link_(link), shared_(shared), abandon_(abandon) {}

  bool stopping() const { return shared_.StopRequested() || abandon_.load(); }

  // A pause that ends early when the run is stopped.
  void pause(int64_t ms) {
    link_.clock().wait_for([&] { return stopping(); }, ms);
  }

  // False when the request went unanswered (a refusal is an answer: the data it lacks shows up in
  // the window as incomplete).
  bool answered(bool sent) const { return sent || link_.last_reply() != ReplyStatus::None; }

  AutoCalEnd stop_on_device() {
    SendAutoCalControl(link_, kIrcStop, 0);
    return AutoCalEnd::Stopped;
  }

  // Sends the requests of every channel the window asked for. False when one went unanswered.
  bool fetch_wanted() {
    while (auto wanted = shared_.NextWanted()) {
      const auto [kind, channel] = *wanted;
      const bool spectrum = kind == IrcData::Spectrum;
      for (const IrcRange& r : spectrum ? SpectrumRequestRanges() : EqRequestRanges()) {
        if (stopping()) return true;
        const bool sent = spectrum ? link_.IRC_Get_Spectrum(channel, r.first, r.last)
                                   : link_.IRC_Get_EQ(channel, r.first, r.last);
        if (!answered(sent)) return false;
      }
      link_.poster().post_value(WindowSlot::Calibration, WM_IRC_FETCHED, static_cast<uint64_t>(kind), channel);
    }
    return true;
  }

  AutoCalEnd loop() {
    // Polls answered in this run; the window hears each answer that is a status it knows.
    const uint64_t heard_before = shared_.HeardCount();
    uint64_t answered_polls = 0;
    auto heard = [&] { return shared_.HeardCount() - heard_before; };
    for (;;) {
      if (stopping()) return stop_on_device();
      if (!answered(link_.IRC_Get())) return AutoCalEnd::NoAnswer;
      ++answered_polls;
      link_.clock().wait_for([&] { return heard() >= answered_polls || stopping(); }, kAutoCalHeardWaitMs, 1);
      if (stopping()) return stop_on_device();
      if (answered_polls - std::min(heard(), answered_polls) >= kAutoCalMaxUnheardPolls) {
        SendAutoCalControl(link_, kIrcStop, 0);
        return AutoCalEnd::NoStatus;
      }
      pause(kAutoCalPollPauseMs);
      const int status = shared_.Status();
      if (!fetch_wanted()) return AutoCalEnd::NoAnswer;
      if (AutoCalFinished(status)) return AutoCalEnd::Finished;
      if (status == IRC_RET_TEST_FAIL) return AutoCalEnd::Failed;
      if (status == IRC_RET_TEST_DATA_UPDATE && shared_.TakeSkipOnce()) {
        // The data-update report carries no progress of its own.
      } else if (status != IRC_RET_SPEAKER_RTA_UPDATE && status != IRC_RET_EQ_DATA_UPDATE) {
        link_.poster().post_value(WindowSlot::Calibration, WM_IRC_PROGRESS, static_cast<uint64_t>(shared_.Progress()), 0);
      }
      pause(kAutoCalPollPauseMs);
    }
  }

 private:
  DeviceLink& link_;
  AutoCalShared& shared_;
  const std::atomic<bool>& abandon_;
};

}  // namespace

AutoCalEnd RunAutoCal(DeviceLink& link, const AutoCalRequest& request, AutoCalShared& shared,
                      const std::atomic<bool>& abandon) {
  logf("AutoCalThread begin\n");
  Run run(link, shared, abandon);
  AutoCalEnd end = AutoCalEnd::NoAnswer;
  if (run.answered(link.IRC_Sel_Test_Module(static_cast<uint8_t>(request.module), true)) &&
      run.answered(link.IRC_Ctrl(kIrcStart, request.channels, request.eq_mode, true))) {
    end = run.loop();
  }
  logf("AutoCalThread end, pwm->mIrcStatus=0x%x\n", shared.Status());
  return end;
}

}  // namespace rm
