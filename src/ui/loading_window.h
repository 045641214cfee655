#pragma once
// The loading window shown while a worker thread runs a long operation (layout "xml/loading.ui").
// Modeless, frameless, centred on its owner; the owner stays disabled behind it.
#include "ui/window.h"

namespace rm::ui {

class LoadingWindow final : public Window {
  Q_OBJECT

 public:
  explicit LoadingWindow(QWidget* owner);
  ~LoadingWindow() override;
  void open();

 private:
  QPointer<QWidget> owner_;
};

}  // namespace rm::ui
