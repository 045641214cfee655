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
#include "base/poster.h"
#include "link/transport.h"

namespace rm {

// Packet classes.
inline constexpr uint8_t CMD_DSP = 1;
inline constexpr uint8_t CMD_FLASH = 2;
inline constexpr uint8_t CMD_MCU = 3;
inline constexpr uint8_t CMD_DSP_DWRITE = 4;
inline constexpr uint8_t CMD_KTV = 7;
// Op types.
inline constexpr uint8_t OP_SET = 0xBB;
inline constexpr uint8_t OP_GET = 0x66;
inline constexpr uint8_t OP_UPDATE = 0xDD;
inline constexpr uint8_t OP_ACK = 0xEE;
// Acknowledgement status bytes.
inline constexpr uint8_t ACK_READY = 0x0A;
inline constexpr uint8_t ACK_NOT_READY = 0x60;

inline constexpr uint16_t AMP_VENDOR_ID = 0x0483;
inline constexpr uint16_t AMP_PRODUCT_ID = 0x5750;

// Read time-outs of the direct path, in ms.
inline constexpr int READ_TIMEOUT_DEFAULT = 10000;
inline constexpr int READ_TIMEOUT_SCENE = 20000;
inline constexpr int READ_TIMEOUT_SHORT = 500;
inline constexpr int READ_TIMEOUT_MODE = 1000;
inline constexpr int READ_TIMEOUT_FACTORY = 30000;

struct LinkConfig {
  uint8_t expected_model = 0x5E;
  int32_t link_channel_count = 10;
  int32_t output_channel_count = 10;
  int32_t trim_format = 0;
  int32_t noise_to_main = 0;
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
  // Reads one reply into the link's own reply buffer.
  bool ReadReply(int timeout_ms);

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
  // Appends to the queue (no check of the enable flag).
  void enqueue(uint8_t cls, uint8_t subcmd, uint8_t optype, std::vector<uint8_t> payload);
  // Clears the running flag without waiting: McuCmdThread finishes the command in hand, then frees
  // the remaining entries unsent and ends. The destructor calls it before it waits for the thread.
  void request_stop();
  // request_stop, then waits for McuCmdThread to end (no time limit); later calls return at once.
  // A derived link whose decoders use its own members calls it first in its destructor, so no reply
  // is decoded into members already destroyed. Not to be called from two threads at once.
  void stop();
  // Bytes of the last report read (0 after a failed read).
  int last_read_length() const { return last_read_length_.load(); }
  // Whether the last report read acknowledged a command with ACK_NOT_READY: the device did not
  // take it.
  bool last_reply_not_ready() const { return last_not_ready_.load(); }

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
  // Called by the framing machine for each valid frame, on the reading thread.
  void packet_process(uint8_t length, uint8_t cls, const uint8_t* body);

 private:
  struct QueueEntry {
    uint8_t cls;
    uint8_t subcmd;
    uint8_t optype;
    std::vector<uint8_t> payload;
  };
  void McuCmdThread();
  void log_entry(const QueueEntry& entry);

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
  std::atomic<int> last_read_length_{0};
  std::atomic<bool> last_not_ready_{false};
  std::mutex open_mutex_;  // serialises open and close

  std::mutex receive_mutex_;  // around push-and-drain of the ring buffer
  FrameReceiver receiver_;
  std::vector<uint8_t> reply_buffer_;  // McuCmdThread's reply buffer; the direct path reads into its own
  Decoder decoders_[8];

  std::mutex queue_mutex_;
  std::deque<QueueEntry> queue_;
  std::thread thread_;
};

}  // namespace rm
