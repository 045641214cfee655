#pragma once
// One worker thread of a window: runs a body off the UI thread, then hands its result to a
// continuation on the UI thread. The continuation is queued behind everything the body posted
// (device replies included), so it sees the model with every reply applied. A continuation whose
// guard object is gone by then is dropped. The body only sends and posts; it never touches the
// model or a widget.
#include <QObject>
#include <QPointer>
#include <atomic>
#include <functional>
#include <thread>

namespace rm::ui {

class WorkerThread {
 public:
  WorkerThread() = default;
  // Sets the stop flag and joins; the body is expected to end soon after (its waits are bounded).
  ~WorkerThread();
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

  // False (nothing started) while a body is still running.
  template <class R>
  bool start(QObject* guard, std::function<R(const std::atomic<bool>& stop)> body, std::function<void(R)> done) {
    return start_erased([body = std::move(body), done = std::move(done),
                         g = QPointer<QObject>(guard)](const std::atomic<bool>& stop) -> std::function<void()> {
      R result = body(stop);
      return [result, done, g] {
        if (g) done(result);
      };
    });
  }
  bool running() const { return running_.load(); }

 private:
  bool start_erased(std::function<std::function<void()>(const std::atomic<bool>&)> body);

  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> running_{false};
};

}  // namespace rm::ui
