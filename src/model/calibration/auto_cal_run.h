#pragma once
// The calibration thread (AutoCalThread): it selects what to correct, starts the measurement,
// polls the amplifier's status about once a second, fetches each channel's spectrum and correction
// EQ when the amplifier reports them ready, and stops the measurement on the amplifier when asked
// to. It only sends and posts: every reply reaches the calibration window through the link's
// poster, and the window tells the thread what it heard through AutoCalShared.
//
// The thread keeps in step with the window: after each status poll it waits (bounded) until the
// window has handled the status, so its decisions rest on this poll's status and not on an older
// one. The data the window asks for (a spectrum, a correction) is queued, so none is missed even
// when the window lags behind.
#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>

#include "link/device_link.h"

namespace rm {

// Posted by the thread to the calibration window: progress (wParam = percent) and "the requests
// for a channel's data have all been sent" (wParam = kind, lParam = channel), which comes after
// every record of those requests.
inline constexpr uint32_t WM_IRC_PROGRESS = 1268;
inline constexpr uint32_t WM_IRC_FETCHED = 1269;

// Pauses and bounds of the thread, in ms and polls.
inline constexpr int64_t kAutoCalPollPauseMs = 500;
inline constexpr int64_t kAutoCalHeardWaitMs = 2000;
// Status polls in a row whose answer the window never heard (the amplifier answered with
// something that is no status) before the run is given up.
inline constexpr int kAutoCalMaxUnheardPolls = 10;

enum class IrcData : uint8_t { Spectrum = 0, Eq = 1 };

struct AutoCalRequest {
  uint32_t module = 0;     // correction bits
  uint16_t channels = 0;   // output mask
  uint8_t eq_mode = 0;     // effect preset, 0 none
};

enum class AutoCalEnd : uint8_t {
  Finished,  // the amplifier reported done (10) or exit (12)
  Failed,    // the amplifier reported a failure (11)
  Stopped,   // the window asked to stop; the measurement was stopped on the amplifier
  NoAnswer,  // a request got no reply (the amplifier hangs or is gone)
  NoStatus,  // the amplifier answered the polls with no status the window knows
};

// What the window and the thread share. The window writes on the UI thread; the thread reads.
class AutoCalShared {
 public:
  // The window handled a status report.
  void Heard(int status, int64_t value);
  // The window wants a channel's data fetched (status 7 or 8).
  void Want(IrcData kind, uint8_t channel);
  void SetProgress(int percent) { progress_ = percent; }
  void SetSkipOnce() { skip_once_ = true; }
  void RequestStop() { stop_ = true; }

  bool StopRequested() const { return stop_.load(); }
  int Status() const { return status_.load(); }
  uint64_t HeardCount() const { return heard_.load(); }
  int Progress() const { return progress_.load(); }
  // Clears skip-once; true when it was set.
  bool TakeSkipOnce() { return skip_once_.exchange(false); }
  std::optional<std::pair<IrcData, uint8_t>> NextWanted();

 private:
  std::atomic<int> status_{0};
  std::atomic<uint64_t> heard_{0};
  std::atomic<int> progress_{0};
  std::atomic<bool> skip_once_{false};
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::deque<std::pair<IrcData, uint8_t>> wanted_;
};

// The thread's body. `abandon` is the worker's own stop flag (the window is going away); it stops
// the run as RequestStop does.
AutoCalEnd RunAutoCal(DeviceLink& link, const AutoCalRequest& request, AutoCalShared& shared,
                      const std::atomic<bool>& abandon);

// IRC_Ctrl with an on-value and no channels (stop, apply, discard), sent and answered at once.
bool SendAutoCalControl(DeviceLink& link, uint8_t on, uint8_t eq_mode);

}  // namespace rm
