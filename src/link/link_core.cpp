#include "link/link_core.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <optional>
#include <string>

#include "base/log.h"
#include "link/dsp_subcommands.h"
#include "link/messages.h"
#include "link/secret_mask.h"

namespace rm {
namespace {

// Log name of each class the framing machine dispatches; nullptr for any other class value.
const char* class_log_name(uint8_t cls) {
  switch (cls) {
    case CMD_DSP: return "CMD_DSP";
    case CMD_FLASH: return "CMD_FLASH";
    case CMD_MCU: return "CMD_MCU";
    case CMD_DSP_DWRITE: return "CMD_DSP_DWRITE";
    case CMD_KTV: return "CMD_KTV";
    default: return nullptr;
  }
}

inline constexpr uint8_t MCU_PC_CONNECT = 0x1F;
inline constexpr uint8_t MCU_PING = 0x93;

inline constexpr int64_t WRITER_WAIT_MS = 2000;
inline constexpr int64_t PING_INTERVAL_MS = 400;
inline constexpr int64_t QUEUE_IDLE_POLL_MS = 5;
// Pause between two looks at a busy write-in-progress flag.
inline constexpr int64_t WRITER_POLL_MS = 1;
// Pause before a failed read is retried, so a device that fails at once is not polled in a tight loop.
inline constexpr int64_t READ_RETRY_MS = 10;
// A read waiting for its reply looks this often whether another reading thread decoded it.
inline constexpr int64_t REPLY_SLICE_MS = 50;
inline constexpr size_t DESCRIPTOR_CHARS = 255;
inline constexpr int DESCRIPTOR_FAILURE_LIMIT = 3;

std::atomic<int> g_request_counter{0};

// The last read of the current thread through one link. Kept per thread: a direct read and
// McuCmdThread's read run at once, and neither may see the other's result as its own.
struct ThreadRead {
  const LinkCore* link = nullptr;
  int length = 0;
  ReplyStatus status = ReplyStatus::None;
};
thread_local ThreadRead t_read;

ThreadRead& thread_read(const LinkCore* link) {
  if (t_read.link != link) t_read = ThreadRead{link};
  return t_read;
}

const char* status_name(ReplyStatus status) {
  switch (status) {
    case ReplyStatus::Replied: return "replied";
    case ReplyStatus::Refused: return "refused";
    case ReplyStatus::None: break;
  }
  return "none";
}

// The bytes as one dump text, each through the given printf pattern.
std::string hex_dump(const uint8_t* data, size_t length, const char* pattern) {
  std::string out;
  out.reserve(length * 5);
  char item[8];
  for (size_t i = 0; i < length; ++i) {
    std::snprintf(item, sizeof item, pattern, static_cast<unsigned>(data[i]));
    out += item;
  }
  return out;
}

// Writes the rest of a dump line without the time prefix, so it continues the line logged before it.
// The switch is turned back on rather than restored: with two threads dumping at once, restoring
// could leave it off for good.
void log_dump_tail(const std::string& tail) {
  log_set_timestamp(false);
  logf("%s\n", tail.c_str());
  log_set_timestamp(true);
}

// Payload length as the 8-bit length argument of SendCtrlCommand; anything longer than a byte can
// express stays too long, so it is refused there instead of wrapping to a short length.
uint8_t length_byte(const std::vector<uint8_t>& payload) {
  return static_cast<uint8_t>(std::min<size_t>(payload.size(), 0xFF));
}

// A stable number standing for the device handle in log lines.
int handle_id(const HidTransport& transport) {
  return static_cast<int>(reinterpret_cast<uintptr_t>(&transport) & 0x7fffffff);
}

}  // namespace

LinkCore::LinkCore(HidTransport& transport, MessagePoster& poster, Clock& clock)
    : transport_(transport), poster_(poster), clock_(clock) {
  thread_ = std::thread([this] { McuCmdThread(); });
}

LinkCore::~LinkCore() { stop(); }

void LinkCore::request_stop() { running_ = false; }

void LinkCore::stop() {
  request_stop();
  if (thread_.joinable()) thread_.join();
}

void LinkCore::configure(const LinkConfig& config) { config_ = config; }

bool LinkCore::is_open() const { return open_.load(); }

OpenResult LinkCore::open() {
  std::lock_guard lock(open_mutex_);
  OpenResult result;
  result.status = transport_.init();
  if (result.status != 0) return result;
  result.device_listed = !transport_.enumerate(AMP_VENDOR_ID, AMP_PRODUCT_ID).empty();
  if (open_.load()) {
    // Already open: the handle stays as it is.
    result.opened = true;
    return result;
  }
  if (!transport_.open(AMP_VENDOR_ID, AMP_PRODUCT_ID)) {
    logf("unable to open device\n");
    result.status = -1;
    return result;
  }

  int failures = 0;
  auto read_string = [&](bool ok, std::wstring& value, const char* failure_line) {
    if (!ok) {
      logf("%s", failure_line);
      ++failures;
      value.clear();
    }
    if (value.size() > DESCRIPTOR_CHARS) value.resize(DESCRIPTOR_CHARS);
  };
  std::wstring manufacturer, product, serial, indexed;
  read_string(transport_.manufacturer_string(manufacturer), manufacturer, "Unable to read manufacturer string\n");
  wlogf(L"Manufacturer String: %ls\n", manufacturer.c_str());
  read_string(transport_.product_string(product), product, "Unable to read product string\n");
  wlogf(L"Product String: %ls\n", product.c_str());
  read_string(transport_.serial_number_string(serial), serial, "Unable to read serial number string\n");
  wlogf(L"Serial Number String: (%d) %ls\n", serial.empty() ? 0 : static_cast<int>(serial[0]), serial.c_str());
  read_string(transport_.indexed_string(1, indexed), indexed, "Unable to read indexed string 1\n");
  wlogf(L"Indexed String 1: %ls\n", indexed.c_str());

  if (failures >= DESCRIPTOR_FAILURE_LIMIT) {
    logf("read HID info error, unable open device correctly\n");
    transport_.close();
    result.status = -1;
    return result;
  }
  result.status = transport_.set_nonblocking(true);
  {
    // Whatever still waits in the queue was meant for the device open before, or for none: this one
    // is read afresh, and those commands must not change it behind what the window then shows.
    std::lock_guard queue_lock(queue_mutex_);
    if (!queue_.empty()) {
      logf("%d queued commands of the previous connection dropped\n", static_cast<int>(queue_.size()));
      queue_.clear();
    }
  }
  result.opened = true;
  open_ = true;
  return result;
}

void LinkCore::close(bool notify) {
  std::lock_guard lock(open_mutex_);
  if (!open_.load()) return;
  if (notify) PC_Connect(0);
  logf("call hid_close\n");
  // The handle counts as gone first, so waiting senders and readers stop before the transport closes;
  // the transport then waits for the calls still in flight.
  open_ = false;
  transport_.close();
  logf("CloseHIDDevice!\n");
}

bool LinkCore::SendCtrlCommand(uint8_t cls, uint8_t subcmd, uint8_t optype, const uint8_t* payload, uint8_t length) {
  const int64_t start = clock_.now_ms();
  if (cls == CMD_DSP && optype == OP_GET) {
    const int count = ++g_request_counter;
    if (const char* name = dsp_log_name(subcmd)) {
      logf("SendCtrlCommand %d, %s\n", count, name);
    } else {
      logf("SendCtrlCommand %d, %d\n", count, subcmd);
    }
  }
  logf("SendCtrlCommand timestart = %ld\n", static_cast<long>(start));
  if (!open_.load()) return false;
  if (length > MAX_SEND_PAYLOAD || (length > 0 && payload == nullptr)) {
    // One frame holds at most 57 payload bytes; a longer payload cannot be framed and is refused.
    logf("SendCtrlCommand payload too long: len:0x%02x\n", length);
    return false;
  }

  // Only one report is written at a time. The flag is taken with an atomic test-and-set, so two
  // senders cannot both pass; a sender that gives up never clears a flag it does not hold.
  while (write_in_progress_.test_and_set(std::memory_order_acquire)) {
    if (clock_.now_ms() - start > WRITER_WAIT_MS) {
      logf("time out, break out send cmd!\n");
      return false;
    }
    if (!open_.load()) {
      logf("mHidHandle is NULL, break out send cmd!\n");
      return false;
    }
    clock_.sleep_ms(WRITER_POLL_MS);
  }

  logf("SendCtrlCommand Cmd:0x%02x, subcmd:0x%02x, optype:0x%02x, len:0x%02x\n", cls, subcmd, optype, length);
  const OutReport report = build_report(cls, subcmd, optype, payload, length);
  logf("begain to write data to devices:\n");
  if (log_enabled()) log_dump_tail(masked_hex_dump(report.data(), report.size(), "%02x "));
  logf("set WRITE_ROPRT = TRUE\n");
  if (!open_.load()) {
    logf("mHidHandle is NULL, can't send cmd\n");
    write_in_progress_.clear(std::memory_order_release);
    return false;
  }

  const int written = transport_.write(report.data(), report.size());
  last_write_ms_ = clock_.now_ms();
  bool ok = true;
  if (written < 0) {
    logf("Write HidDeviceObject = %d errot = %s\n", handle_id(transport_), transport_.error().c_str());
    ok = false;
  } else {
    logf("write data ok! HidDeviceObject = %d\n", handle_id(transport_));
  }
  write_in_progress_.clear(std::memory_order_release);
  return ok;
}

bool LinkCore::ReadHIDData(uint8_t* buffer, int timeout_ms) {
  ThreadRead& mine = thread_read(this);
  mine.length = 0;
  const int64_t start = clock_.now_ms();
  logf("ReadHIDData timestart = %ld\n", static_cast<long>(start));
  int n = -1;
  for (;;) {
    if (!open_.load()) {
      logf("mHidHandle is NULL\n");
      return false;
    }
    // A retry after an error gets only what is left of the time-out, so the whole call stays within it.
    const int64_t left = timeout_ms - (clock_.now_ms() - start);
    n = transport_.read_timeout(buffer, REPORT_IN_SIZE, static_cast<int>(left > 0 ? left : 0));
    if (n >= 0 || clock_.now_ms() - start > timeout_ms || !open_.load()) break;
    clock_.sleep_ms(READ_RETRY_MS);
  }
  logf("ReadHIDData done timeend-timestart = %ld\n", static_cast<long>(clock_.now_ms() - start));
  logf("ReadHIDData NumberOfBytesRead = %d\n", n);
  if (n <= 0) return false;
  const size_t count = static_cast<size_t>(n) < REPORT_IN_SIZE ? static_cast<size_t>(n) : REPORT_IN_SIZE;
  if (!feed_report(buffer, count)) return false;
  mine.length = static_cast<int>(count);
  return true;
}

bool LinkCore::feed_report(const uint8_t* buffer, size_t count) {
  // The ring buffer and the framing state are shared by every reading thread.
  std::lock_guard lock(receive_mutex_);
  logf("read data: ");
  // Masked from the framing state, so the rest of a password frame split over two reports is hidden too.
  if (log_enabled()) log_dump_tail(masked_hex_dump(buffer, count, "%02x ", receiver_.secret_bytes(buffer, count)));
  for (size_t i = 0; i < count; ++i) {
    if (!open_.load()) return false;
    receiver_.push(buffer[i]);
  }
  receiver_.drain([this](uint8_t length, uint8_t type, const uint8_t* body) { packet_process(length, type, body); },
                  [this] { return open_.load(); });
  return true;
}

ReplyStatus LinkCore::ReadReplyTo(const AwaitedReply& awaited, int timeout_ms) {
  return wait_reply(awaited, timeout_ms, false);
}

ReplyStatus LinkCore::wait_reply(const AwaitedReply& awaited, int timeout_ms, bool until_stop) {
  ThreadRead& mine = thread_read(this);
  mine.length = 0;
  Waiter waiter{awaited};
  {
    std::lock_guard lock(waiters_mutex_);
    waiters_.push_back(&waiter);
  }
  const int64_t start = clock_.now_ms();
  logf("ReadHIDData timestart = %ld\n", static_cast<long>(start));
  auto answered = [&] {
    std::lock_guard lock(waiters_mutex_);
    return waiter.status != ReplyStatus::None;
  };
  uint8_t buffer[REPORT_OUT_SIZE] = {};
  // Short slices, so a reply decoded by another reading thread ends this wait soon after.
  while (!answered() && !(until_stop && !running_.load())) {
    if (!open_.load()) {
      logf("mHidHandle is NULL\n");
      break;
    }
    const int64_t left = timeout_ms - (clock_.now_ms() - start);
    // Out of time, one last look that does not wait: a reply that arrived while this thread was
    // not running is the answer, not a time-out.
    const bool last = left <= 0;
    const int n =
        transport_.read_timeout(buffer, REPORT_IN_SIZE, last ? 0 : static_cast<int>(std::min(left, REPLY_SLICE_MS)));
    if (n > 0) {
      const size_t count = std::min(static_cast<size_t>(n), REPORT_IN_SIZE);
      logf("ReadHIDData NumberOfBytesRead = %d\n", n);
      if (!feed_report(buffer, count)) break;
      mine.length = static_cast<int>(count);
    } else if (n < 0 && !last) {
      clock_.sleep_ms(READ_RETRY_MS);
    }
    if (last) break;
  }
  ReplyStatus status;
  {
    std::lock_guard lock(waiters_mutex_);
    waiters_.erase(std::find(waiters_.begin(), waiters_.end(), &waiter));
    status = waiter.status;
  }
  logf("ReadHIDData done timeend-timestart = %ld\n", static_cast<long>(clock_.now_ms() - start));
  logf("reply to cmd:0x%02x subcmd:0x%02x: %s\n", awaited.cls, awaited.subcmd, status_name(status));
  mine.status = status;
  return status;
}

bool LinkCore::ReadReply(int timeout_ms) {
  // Each reading thread has its own buffer: a direct read and McuCmdThread's read may overlap.
  uint8_t buffer[REPORT_OUT_SIZE] = {};
  return ReadHIDData(buffer, timeout_ms);
}

void LinkCore::reset_receive() {
  std::lock_guard lock(receive_mutex_);
  receiver_ = FrameReceiver{};
}

int LinkCore::last_read_length() const { return thread_read(this).length; }

ReplyStatus LinkCore::last_reply() const { return thread_read(this).status; }

void LinkCore::match_waiter(uint8_t cls, const uint8_t* body, size_t payload_length) {
  const uint8_t subcmd = body[0];
  const uint8_t optype = body[1];
  const bool not_ready = optype == OP_ACK && payload_length > 0 && body[2] == ACK_NOT_READY;
  std::lock_guard lock(waiters_mutex_);
  Waiter* other_op = nullptr;
  for (Waiter* w : waiters_) {
    if (w->status != ReplyStatus::None || w->awaited.cls != cls || w->awaited.subcmd != subcmd) continue;
    if (not_ready) {
      w->status = ReplyStatus::Refused;
      return;
    }
    if (optype == w->awaited.optype) {
      w->status = ReplyStatus::Replied;
      return;
    }
    if (other_op == nullptr && w->awaited.optype == OP_ACK) other_op = w;
  }
  // A setter is answered by a report of its class and subcommand too, when no read waits for
  // exactly that report: firmware that reports in place of acknowledging did take the command, and
  // waiting out the whole time-out would only stall. A request is never answered by an
  // acknowledgement: that is a late one of an earlier setter, and carries none of the values asked.
  if (other_op != nullptr) {
    logf("reply to cmd:0x%02x subcmd:0x%02x has op type 0x%02x (0x%02x awaited), taken as its answer\n", cls, subcmd,
         optype, other_op->awaited.optype);
    other_op->status = ReplyStatus::Replied;
  }
}

ReplyStatus LinkCore::send_and_wait(uint8_t cls, uint8_t subcmd, uint8_t optype, const std::vector<uint8_t>& payload,
                                    int timeout_ms) {
  if (!SendCtrlCommand(cls, subcmd, optype, payload.data(), length_byte(payload))) {
    // Nothing went out, so nothing will answer: no reply is waited for.
    thread_read(this) = ThreadRead{this};
    return ReplyStatus::None;
  }
  return wait_reply(expected_reply(cls, subcmd, optype), timeout_ms, false);
}

void LinkCore::EnableCmdCtrl() {
  logf("EnableCmdCtrl\n");
  cmd_enabled_ = true;
}

void LinkCore::DisableCmdCtrl() {
  logf("DisableCmdCtrl\n");
  cmd_enabled_ = false;
}

bool LinkCore::Hand_Connect() {
  logf("Hand_Connect\n");
  // Only the handshake's own report counts: a frame that failed its checksum or a NOT_READY is no handshake.
  return send_and_wait(CMD_MCU, MCU_HANDSHAKE, OP_SET, {}, READ_TIMEOUT_HANDSHAKE) == ReplyStatus::Replied;
}

void LinkCore::PC_Connect(uint8_t on) {
  logf("PC_Connect = %d\n", on);
  SendCtrlCommand(CMD_MCU, MCU_PC_CONNECT, OP_SET, &on, 1);
}

bool LinkCore::PingMsg() {
  if (clock_.now_ms() - last_write_ms_.load() < PING_INTERVAL_MS) {
    logf("skip ping as no need\n");
    return true;
  }
  logf("PingMsg\n");
  SendCtrlCommand(CMD_MCU, MCU_PING, OP_SET, nullptr, 0);
  return true;
}

bool LinkCore::dispatch(uint8_t cls, uint8_t subcmd, uint8_t optype, std::vector<uint8_t> payload, bool direct,
                        int timeout_ms) {
  if (direct) {
    // The result says whether the command went out; how its reply ended is last_reply().
    const bool sent = SendCtrlCommand(cls, subcmd, optype, payload.data(), length_byte(payload));
    if (sent) {
      ReadReplyTo(expected_reply(cls, subcmd, optype), timeout_ms);
    } else {
      thread_read(this) = ThreadRead{this};
    }
    return sent;
  }
  if (!cmd_enabled_.load()) return false;
  enqueue(cls, subcmd, optype, std::move(payload));
  return true;
}

void LinkCore::enqueue(uint8_t cls, uint8_t subcmd, uint8_t optype, std::vector<uint8_t> payload) {
  std::lock_guard lock(queue_mutex_);
  queue_.push_back(QueueEntry{cls, subcmd, optype, std::move(payload)});
  idle_ = false;
}

void LinkCore::set_decoder(uint8_t cls, Decoder decoder) {
  if (cls < std::size(decoders_)) decoders_[cls] = std::move(decoder);
}

void LinkCore::packet_process(uint8_t length, uint8_t cls, const uint8_t* body) {
  const char* name = class_log_name(cls);
  if (name == nullptr) return;
  logf("packet_process: packet_type(%s)\n", name);
  if (cls == CMD_DSP_DWRITE) return;
  // A frame shorter than subcommand + op type carries no command; its body would be stale bytes.
  if (length < 3) {
    logf("packet_process: packet_length(0x%02x) too short, dropped\n", length);
    return;
  }
  const size_t payload_length = static_cast<size_t>(length - 3);
  if (decoders_[cls]) decoders_[cls](body, payload_length);
  // Matched after decoding, so a waiting thread that moves on finds the reply's records posted.
  match_waiter(cls, body, payload_length);
}

void LinkCore::log_entry(const QueueEntry& entry) {
  logf("get mcmd 0x%02x subcmd 0x%02x optype 0x%02x len 0x%02x cmd_data:", entry.cls, entry.subcmd, entry.optype,
       static_cast<unsigned>(entry.payload.size() & 0xFF));
  // A queued password command shows its length only.
  if (!log_enabled()) return;
  log_dump_tail(is_secret_command(entry.cls, entry.subcmd)
                    ? std::string(" (hidden)")
                    : hex_dump(entry.payload.data(), entry.payload.size(), " 0x%02x"));
}

void LinkCore::McuCmdThread() {
  // The running flag is set by the constructor, not here: a link destroyed before this thread got to
  // run must not be revived by it.
  logf("McuCmdThread start\n");
  std::vector<QueuedFailure> failures;
  while (running_.load()) {
    std::optional<QueueEntry> entry;
    {
      std::lock_guard lock(queue_mutex_);
      if (queue_.empty()) {
        // Posted before the queue counts as idle, so whoever waited for idle finds the report.
        post_failures(failures);
        // Set under the queue lock, so an enqueue cannot slip between the empty check and the flag.
        idle_ = true;
      } else {
        entry = std::move(queue_.front());
        queue_.pop_front();
      }
    }
    if (!entry) {
      clock_.sleep_ms(QUEUE_IDLE_POLL_MS);
      continue;
    }
    log_entry(*entry);
    const bool sent =
        SendCtrlCommand(entry->cls, entry->subcmd, entry->optype, entry->payload.data(), length_byte(entry->payload));
    const ReplyStatus status =
        sent ? wait_reply(expected_reply(entry->cls, entry->subcmd, entry->optype), READ_TIMEOUT_DEFAULT, true)
             : ReplyStatus::None;
    if (status != ReplyStatus::Replied) {
      failures.push_back(QueuedFailure{entry->cls, entry->subcmd, entry->optype, status, sent});
      logf("queued cmd 0x%02x subcmd 0x%02x not taken: %s\n", entry->cls, entry->subcmd,
           sent ? status_name(status) : "not sent");
    }
  }

  std::deque<QueueEntry> rest;
  {
    std::lock_guard lock(queue_mutex_);
    rest.swap(queue_);
  }
  for (const QueueEntry& entry : rest) {
    log_entry(entry);
    failures.push_back(QueuedFailure{entry.cls, entry.subcmd, entry.optype, ReplyStatus::None, false});
  }
  post_failures(failures);
  rest.clear();
  logf("McuCmdThread end\n");
}

void LinkCore::post_failures(std::vector<QueuedFailure>& failures) {
  if (failures.empty()) return;
  auto record = std::make_unique<QueuedFailures>();
  record->failures = std::move(failures);
  failures.clear();
  poster_.post_record(WindowSlot::Main, WM_QUEUED_NOT_TAKEN, 0, std::move(record));
}

}  // namespace rm
