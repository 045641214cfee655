#pragma once
// The loading window shown while a worker thread runs a long operation (layout "xml/loading.ui").
// Modeless, frameless, centred on its owner; the owner stays disabled behind it. A window given a
// cancel action shows its Cancel button once the operation has taken kCancelOfferMs, so a quick
// operation is not interrupted by accident and a long one can always be ended.
#include <functional>

#include "ui/window.h"

namespace rm::ui {

class LoadingWindow final : public Window {
  Q_OBJECT

 public:
  static constexpr int kCancelTimer = 1;
  static constexpr int kCancelOfferMs = 3000;

  explicit LoadingWindow(QWidget* owner);
  ~LoadingWindow() override;
  void open();
  // The action of the Cancel button, shown kCancelOfferMs after this call; it runs at most once.
  void offer_cancel(std::function<void()> cancel);

 protected:
  void notify(const Notification& notification) override;
  void on_timer(int id) override;

 private:
  QPointer<QWidget> owner_;
  std::function<void()> cancel_;
};

}  // namespace rm::ui
