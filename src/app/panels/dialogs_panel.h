#pragma once
// The feature dialogs the main screen opens: the debug memory window ("btn_debug"), the focused
// output's protection rules ("btn_protection_rules", on its page), the preferences
// ("option_item_preference"), the input mixer, the noise threshold and the compressors (items of
// the advanced menu). Each runs modally over the main window; afterwards the screen is
// redrawn from the model the dialog changed.
#include <functional>

#include "app/app_config.h"
#include "app/panels/panel.h"

namespace rm::remote {
class RemoteService;
}

namespace rm::app {

class DialogsPanel final : public Panel {
 public:
  // `redraw` draws the whole main screen from the live profile; `remote` is the phone page's
  // server the preferences switch (none: the preferences show no remote control).
  DialogsPanel(MainScreen& screen, std::function<void()> redraw, remote::RemoteService* remote = nullptr);

  // The link preferences remembered by the last run.
  void build() override;

 private:
  void on_debug(const ui::Notification& n);
  void on_protection_rules(const ui::Notification& n);
  void on_preference(const ui::MenuItemRecord& item);
  void on_mixer(const ui::MenuItemRecord& item);
  void on_noise_threshold(const ui::MenuItemRecord& item);
  void on_compressors(const ui::MenuItemRecord& item);

  std::function<void()> redraw_;
  remote::RemoteService* remote_;
  AppConfigStore store_;
};

}  // namespace rm::app
