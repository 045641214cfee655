#pragma once
// The calibration window's device traffic, run on its worker thread: selecting what to correct and
// starting the measurement, one status poll with the data fetches the window asked for, and the
// stop, apply and discard controls. These only send; every reply reaches the calibration window
// through the link's poster, ahead of the worker's result.
#include <atomic>
#include <cstdint>
#include <span>
#include <vector>

#include "link/device_link.h"

namespace rm {

// The window polls the amplifier's status about once a second.
inline constexpr int kAutoCalPollTimer = 4115;
inline constexpr int kAutoCalPollMs = 1000;
// Status polls in a row whose answer was no status the window knows before the run is given up.
inline constexpr int kAutoCalMaxUnheardPolls = 10;

enum class IrcData : uint8_t { Spectrum, Eq };

struct IrcWanted {
  IrcData kind = IrcData::Spectrum;
  uint8_t channel = 0;
  bool operator==(const IrcWanted&) const = default;
};

struct AutoCalRequest {
  uint32_t module = 0;    // correction bits
  uint16_t channels = 0;  // output mask
  uint8_t eq_mode = 0;    // effect preset, 0 none
};

// IRC_Sel_Test_Module and IRC_Ctrl(start). False when either went unanswered.
bool StartAutoCal(DeviceLink& link, const AutoCalRequest& request);

struct AutoCalPoll {
  bool answered = false;           // the status poll (and every fetch before it) got a reply
  std::vector<IrcWanted> fetched;  // data whose requests were all sent
};

// One poll: the spectrum (14 requests) or correction EQ (2 requests) of each wanted channel, then
// IRC_Get. A refused request counts as answered (what it lacks shows as incomplete data); an
// unanswered one ends the poll. `stop` ends it between requests.
AutoCalPoll PollAutoCal(DeviceLink& link, std::span<const IrcWanted> wanted, const std::atomic<bool>& stop);

// IRC_Ctrl with an on-value and no channels (stop, apply, discard). False when unanswered.
bool SendAutoCalControl(DeviceLink& link, uint8_t on, uint8_t eq_mode);

}  // namespace rm
