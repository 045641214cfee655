/*
 * Runs one body at a time on a std::thread. The body returns a continuation, which the thread
 * queues on the application object so that it runs on the application's thread. A new start first
 * joins the previous, finished thread.
 */
#include "ui/worker_thread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <utility>

namespace rm::ui {

WorkerThread::~WorkerThread() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
}

bool WorkerThread::start_erased(std::function<std::function<void()>(const std::atomic<bool>&)> body) {
  if (running_.load()) return false;
  if (thread_.joinable()) thread_.join();
  stop_ = false;
  running_ = true;
  thread_ = std::thread([this, body = std::move(body)] {
    std::function<void()> then = body(stop_);
    // Cleared before the continuation is queued, so the continuation itself may start the next
    // body.
    running_ = false;
    if (QCoreApplication* app = QCoreApplication::instance()) {
      QMetaObject::invokeMethod(app, std::move(then), Qt::QueuedConnection);
    }
  });
  return true;
}

}  // namespace rm::ui
