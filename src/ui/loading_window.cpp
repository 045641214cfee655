#include "ui/loading_window.h"

namespace rm::ui {

LoadingWindow::LoadingWindow(QWidget* owner) : Window(owner), owner_(owner) {
  setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
  // The owner keeps painting behind the window but takes no input while a worker runs.
  setWindowModality(Qt::WindowModal);
  load_layout(QStringLiteral("xml/loading.ui"));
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

}  // namespace rm::ui
