#pragma once
// The transport side of the device link: open/close, framing, the direct send-and-read path,
// the command queue drained by McuCmdThread, and dispatch of received frames to the decoders.
// DeviceLink (device_link.h) derives from it and adds the command catalogue and the decoders.
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "base/clock.h"
#include "link/frame.h"
#include "link/protocol.h"
#include "base/poster.h"
#include "link/transport.h"

namespace rm {

// How the read after a command ended.
enum class ReplyStatus : uint8_t {
  None,     // no reply within the time-out, the command was not sent, or the device went away
  Replied,  // the reply the command expects arrived
  Refused,  // the device answered the command with ACK_NOT_READY
};

// A queued command the device did not take: refused (NOT_READY), left unanswered, or never sent
// (the device was gone, or the link stopped before its turn).
struct QueuedFailure {
  uint8_t cls = 0;
  uint8_t subcmd = 0;
  uint8_t optype = 0;
  ReplyStatus status = ReplyStatus::None;
  bool sent = false;
  bool operator==(const QueuedFailure&) const = default;
};

// The record of WM_QUEUED_NOT_TAKEN: the failures since the queue last ran empty, oldest first.
struct QueuedFailures : Record {
  std::vector<QueuedFailure> failures;
};

// Result of open(): the hidapi status, and whether a matching device was listed at all, so the
// caller can tell "no amplifier" from "amplifier present but not openable".
struct OpenResult {
  int status = 0;
  bool opened = false;
  bool device_listed = false;
};

class LinkCore {
 public:
  // Decoder of one packet class: body[0] = subcommand, body[1] = op type, body[2..] = payload of
  // payload_length bytes (packet_length - 3).
  using Decoder = std::function<void(const uint8_t* body, size_t payload_length)>;

  // Starts McuCmdThread. The transport, poster and clock must outlive the link.
  LinkCore(HidTransport& transport, MessagePoster& poster, Clock& clock = steady_clock());
  // Stops McuCmdThread (see request_stop) and waits for it without a time limit.
  virtual ~LinkCore();
  LinkCore(const LinkCore&) = delete;
  LinkCore& operator=(const LinkCore&) = delete;

  void configure(const LinkConfig& config);
  const LinkConfig& config() const { return config_; }

  OpenResult open();
  bool is_open() const;
  // notify: send PC_Connect(0) first.
  void close(bool notify);

  bool SendCtrlCommand(uint8_t cls, uint8_t subcmd, uint8_t optype, const uint8_t* payload, uint8_t length);
  bool ReadHIDData(uint8_t* buffer, int timeout_ms);
  // Reads one report into a buffer of its own (any reply; nothing is matched).
  bool ReadReply(int timeout_ms);
  // Empties the receive ring and restarts the framing machine, so bytes left from before a
  // reconnection cannot be joined to the next reply.
  void reset_receive();
  // Reads reports until the awaited reply has been decoded (on this thread or on another reading
  // thread), the device refused the command, timeout_ms have passed or the device went away. A
  // setter's read also takes a report of its class and subcommand as the answer (and logs so) when no
  // read waits for exactly that report; a request's read never takes an acknowledgement.
  // Frames of other commands met meanwhile (a reply that came after its own read gave up, an
  // unsolicited report) are decoded as updates and never taken for this reply. The result is also
  // this thread's last_reply().
  ReplyStatus ReadReplyTo(const AwaitedReply& awaited, int timeout_ms);

  void EnableCmdCtrl();
  void DisableCmdCtrl();
  bool cmd_enabled() const { return cmd_enabled_.load(); }
  bool idle() const { return idle_.load(); }

  bool Hand_Connect();
  void PC_Connect(uint8_t on);
  bool PingMsg();

  // The three dispatch paths of a setter: direct (send, then read one reply with timeout_ms),
  // queued while command sending is enabled, dropped otherwise. Returns the send result on the
  // direct path, true when queued, false when dropped.
  bool dispatch(uint8_t cls, uint8_t subcmd, uint8_t optype, std::vector<uint8_t> payload, bool direct,
                int timeout_ms = READ_TIMEOUT_DEFAULT);
  // Appends to the queue (no check of the enable flag). McuCmdThread sends the entries in order;
  // those the device does not take are posted to the main window as one WM_QUEUED_NOT_TAKEN just
  // before the queue counts as idle again (and when the link stops with entries unsent), so a caller
  // that waited for idle() finds the report already posted.
  void enqueue(uint8_t cls, uint8_t subcmd, uint8_t optype, std::vector<uint8_t> payload);
  // Clears the running flag without waiting: McuCmdThread finishes the command in hand, then frees
  // the remaining entries unsent and ends. The destructor calls it before it waits for the thread.
  void request_stop();
  // request_stop, then waits for McuCmdThread to end (no time limit); later calls return at once.
  // A derived link whose decoders use its own members calls it first in its destructor, so no reply
  // is decoded into members already destroyed. Not to be called from two threads at once.
  void stop();
  // Bytes of the last report read by the calling thread through this link (0 after a failed read).
  // Each reading thread has its own, so a read on another thread never changes what a caller sees.
  int last_read_length() const;
  // How the calling thread's last command read through this link ended (dispatch, Hand_Connect,
  // ReadReplyTo).
  ReplyStatus last_reply() const;
  // Whether the calling thread's last command was refused with ACK_NOT_READY: the device did not
  // take it.
  bool last_reply_not_ready() const { return last_reply() == ReplyStatus::Refused; }

  // Decoders are registered once, before traffic starts.
  void set_decoder(uint8_t cls, Decoder decoder);

  // Link fields the decoders set.
  std::atomic<int32_t> model{-1};
  std::atomic<uint8_t> link_ok{0};
  // 1 when the last accepted handshake found the MCU running its application (mode byte 0), 0 while
  // its bootloader runs or before any handshake.
  std::atomic<uint8_t> mcu_normal_mode{0};
  std::atomic<uint8_t> bootloader_version{0};
  std::atomic<int32_t> upgrade_state{0};

  MessagePoster& poster() { return poster_; }
  Clock& clock() { return clock_; }
  HidTransport& transport() { return transport_; }

 protected:
  // Called by the framing machine for each valid frame, on the reading thread: decodes it, then
  // marks the read it answers.
  void packet_process(uint8_t length, uint8_t cls, const uint8_t* body);

 private:
  struct QueueEntry {
    uint8_t cls;
    uint8_t subcmd;
    uint8_t optype;
    std::vector<uint8_t> payload;
  };
  // A read in progress, registered so that whichever thread decodes its reply can mark it.
  struct Waiter {
    AwaitedReply awaited;
    ReplyStatus status = ReplyStatus::None;
  };
  void McuCmdThread();
  // Posts the failures gathered so far (none: nothing is posted) and empties the list.
  void post_failures(std::vector<QueuedFailure>& failures);
  void log_entry(const QueueEntry& entry);
  // Runs one read report through the framing machine; false when the device went away meanwhile.
  bool feed_report(const uint8_t* buffer, size_t count);
  // Marks the oldest waiting read that this frame answers.
  void match_waiter(uint8_t cls, const uint8_t* body, size_t payload_length);
  // ReadReplyTo; with until_stop the wait also ends when the running flag is cleared (McuCmdThread's
  // wait, so a link being destroyed is not held up by a reply that will not come).
  ReplyStatus wait_reply(const AwaitedReply& awaited, int timeout_ms, bool until_stop);
  // Sends, then waits for the expected reply (not when the send failed).
  ReplyStatus send_and_wait(uint8_t cls, uint8_t subcmd, uint8_t optype, const std::vector<uint8_t>& payload,
                            int timeout_ms);

  HidTransport& transport_;
  MessagePoster& poster_;
  Clock& clock_;
  LinkConfig config_;

  std::atomic<bool> open_{false};
  std::atomic<bool> running_{true};
  std::atomic<bool> idle_{false};
  std::atomic<bool> cmd_enabled_{false};
  std::atomic_flag write_in_progress_ = ATOMIC_FLAG_INIT;  // log name "WRITE_ROPRT"
  // No write yet: far enough in the past that the first ping is never skipped, whatever the clock's origin.
  static constexpr int64_t kNoWriteYet = INT64_MIN / 2;
  std::atomic<int64_t> last_write_ms_{kNoWriteYet};
  std::mutex open_mutex_;  // serialises open and close

  std::mutex receive_mutex_;  // around push-and-drain of the ring buffer
  FrameReceiver receiver_;
  Decoder decoders_[8];

  std::mutex waiters_mutex_;
  std::vector<Waiter*> waiters_;  // oldest first

  std::mutex queue_mutex_;
  std::deque<QueueEntry> queue_;
  std::thread thread_;
};

}  // namespace rm
