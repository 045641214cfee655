#pragma once
// Replies and worker-thread messages leave their thread only through a MessagePoster. The target is
// a window slot resolved when the message is delivered, so a closed window never receives anything;
// an owned record is freed by the receiver, or at once when no window fills the slot.
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <variant>
#include <vector>

namespace rm {

enum class WindowSlot : uint8_t {
  Main,
  Scene,
  Calibration,
  InputNoise,
  Memory,
  Upgrade,
};

// Base of every update record carried by a message; receivers downcast by message id.
struct Record {
  virtual ~Record() = default;
};

using MessageParam = std::variant<int64_t, std::unique_ptr<Record>>;

struct PostedMessage {
  WindowSlot target = WindowSlot::Main;
  uint32_t id = 0;
  uint64_t wparam = 0;
  MessageParam lparam = int64_t{0};

  int64_t value() const {
    const auto* v = std::get_if<int64_t>(&lparam);
    return v ? *v : 0;
  }
  template <class T>
  T* record() const {
    const auto* p = std::get_if<std::unique_ptr<Record>>(&lparam);
    return p ? dynamic_cast<T*>(p->get()) : nullptr;
  }
};

class MessagePoster {
 public:
  virtual ~MessagePoster() = default;
  // Callable from any thread; never blocks on the receiver.
  virtual void post(PostedMessage message) = 0;

  void post_value(WindowSlot target, uint32_t id, uint64_t wparam, int64_t value) {
    post(PostedMessage{target, id, wparam, value});
  }
  void post_record(WindowSlot target, uint32_t id, uint64_t wparam, std::unique_ptr<Record> record) {
    post(PostedMessage{target, id, wparam, std::move(record)});
  }
};

// Collects posted messages; used where no window loop exists (tests, command-line tools).
class CollectingPoster final : public MessagePoster {
 public:
  void post(PostedMessage message) override {
    std::lock_guard lock(mutex_);
    messages_.push_back(std::move(message));
  }
  std::vector<PostedMessage> take() {
    std::lock_guard lock(mutex_);
    return std::exchange(messages_, {});
  }
  size_t size() const {
    std::lock_guard lock(mutex_);
    return messages_.size();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<PostedMessage> messages_;
};

}  // namespace rm
