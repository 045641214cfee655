#include "ui/loading_window.h"

#include <utility>

#include "ui/notifications.h"

namespace rm::ui {

LoadingWindow::LoadingWindow(QWidget* owner) : Window(owner), owner_(owner) {
  setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
  // The owner keeps painting behind the window but takes no input while a worker runs.
  setWindowModality(Qt::WindowModal);
  load_layout(QStringLiteral("xml/loading.ui"));
  // Shown only when a cancel action is offered and the operation has run for a while.
  if (QWidget* button = find(QStringLiteral("btn_loading_cancel"))) button->hide();
}

LoadingWindow::~LoadingWindow() = default;

void LoadingWindow::open() {
  if (owner_) {
    const QRect frame = owner_->geometry();
    move(frame.center() - QPoint(width() / 2, height() / 2));
  }
  show();
  raise();
}

void LoadingWindow::offer_cancel(std::function<void()> cancel) {
  cancel_ = std::move(cancel);
  start_timer(kCancelTimer, kCancelOfferMs);
}

void LoadingWindow::on_timer(int id) {
  if (id != kCancelTimer) return Window::on_timer(id);
  kill_timer(kCancelTimer);
  if (QWidget* button = find(QStringLiteral("btn_loading_cancel")); button && cancel_) button->setVisible(true);
}

void LoadingWindow::notify(const Notification& n) {
  if (n.name != QLatin1String("btn_loading_cancel") || n.event != QLatin1String(event::kClick)) {
    return Window::notify(n);
  }
  n.sender->setEnabled(false);
  if (auto cancel = std::exchange(cancel_, nullptr)) cancel();
}

}  // namespace rm::ui
