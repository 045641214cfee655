#pragma once
// The debug memory window (layout "xml/mem_wr.ui"): reads and writes one 32-bit word of DSP memory.
// "addr_edit" and "data_edit" take decimal, 0x hexadecimal or 0 octal numbers; a text that is not
// such a number is refused with a message and nothing is sent. The last address and data are kept
// in the settings file ("mem_addr", "mem_data") and every memory reply is shown and kept.
#include <cstdint>
#include <optional>

#include "ui/notify_route.h"
#include "ui/window.h"

namespace rm {
class ConfigStore;
class DeviceLink;
}  // namespace rm

namespace rm::dialogs {

class MemWrWindow final : public ui::Window {
  Q_OBJECT

 public:
  MemWrWindow(QWidget* owner, DeviceLink& link, ConfigStore& store);

  void on_message(PostedMessage& message) override;

  // How the window routes its controls' notifications.
  const std::vector<ui::NotifyRoute>& notify_routes() const { return routes_; }

 protected:
  void notify(const ui::Notification& n) override;

 private:
  // The number in the edit, or none after telling the user why it was refused.
  std::optional<uint32_t> take(const char* edit, const char* refusal_key);
  void show_word(const char* edit, uint32_t word);
  void on_read();
  void on_write();

  DeviceLink& link_;
  ConfigStore& store_;
  // The table notify() routes by; its handlers reach the window only when called.
  std::vector<ui::NotifyRoute> make_routes();
  std::vector<ui::NotifyRoute> routes_ = make_routes();
};

}  // namespace rm::dialogs
