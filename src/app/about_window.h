#pragma once
// The about dialog (layout "xml/about_dlg.ui"): the model with the device's firmware version when
// known, the program version and the version of the firmware carried inside the program.
#include <optional>
#include <utility>

#include "ui/window.h"

namespace rm::app {

class AboutWindow final : public ui::Window {
  Q_OBJECT

 public:
  // `device_fw`: major and minor firmware version of the connected device, if known.
  explicit AboutWindow(QWidget* owner, std::optional<std::pair<int, int>> device_fw = std::nullopt);

  void fill_texts();

 protected:
  void notify(const ui::Notification& notification) override;

 private:
  std::optional<std::pair<int, int>> device_fw_;
};

}  // namespace rm::app
