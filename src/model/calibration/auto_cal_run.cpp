/*
 * Drives the calibration commands over the device link and judges each step by whether the link
 * recorded a reply, not by whether the request went out. Starting sends the module selection, then
 * the start control, and stops at the first one that goes unanswered. A poll fetches each wanted
 * channel's data range by range before it sends the status request.
 */
#include "model/calibration/auto_cal_run.h"

#include "model/calibration/auto_cal_choice.h"
#include "model/calibration/auto_cal_results.h"

namespace rm {
namespace {

// A command is answered when its reply came, or a refusal; a request's own result only says it
// went out.
bool answered(DeviceLink& link, bool) { return link.last_reply() != ReplyStatus::None; }

}  // namespace

bool StartAutoCal(DeviceLink& link, const AutoCalRequest& request) {
  return answered(link, link.IRC_Sel_Test_Module(static_cast<uint8_t>(request.module), true)) &&
         answered(link, link.IRC_Ctrl(kIrcStart, request.channels, request.eq_mode, true));
}

AutoCalPoll PollAutoCal(DeviceLink& link, std::span<const IrcWanted> wanted, const std::atomic<bool>& stop) {
  AutoCalPoll poll;
  for (const IrcWanted& w : wanted) {
    const bool spectrum = w.kind == IrcData::Spectrum;
    // A channel is added to fetched only after every one of its ranges was answered. A stop or an
    // unanswered request partway through leaves it out and leaves poll.answered false.
    for (const IrcRange& r : spectrum ? SpectrumRequestRanges() : EqRequestRanges()) {
      if (stop.load()) return poll;
      const bool sent =
          spectrum ? link.IRC_Get_Spectrum(w.channel, r.first, r.last) : link.IRC_Get_EQ(w.channel, r.first, r.last);
      if (!answered(link, sent)) return poll;
    }
    poll.fetched.push_back(w);
  }
  if (stop.load()) return poll;
  poll.answered = answered(link, link.IRC_Get());
  return poll;
}

bool SendAutoCalControl(DeviceLink& link, uint8_t on, uint8_t eq_mode) {
  return answered(link, link.IRC_Ctrl(on, 0, eq_mode, true));
}

}  // namespace rm
