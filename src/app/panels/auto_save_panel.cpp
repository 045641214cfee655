#include "app/panels/auto_save_panel.h"

#include "app/main_timers.h"
#include "app/panels/row_grid.h"
#include "base/log.h"

namespace rm::app {
namespace {

using namespace ui::event;

constexpr int kAutoSaveEntries = 10;
constexpr int kAutoSaveColumns = 5;

}  // namespace

AutoSavePanel::AutoSavePanel(MainScreen& screen) : Panel(screen) {
  notify_routes_ = {
      {"enableAutoSave", kClick, on(&AutoSavePanel::on_toggle), "auto-save toggle"},
      {"autoSave*", kClick, nullptr, "auto-save load"},
  };
}

void AutoSavePanel::build() {
  window().load_rows(QStringLiteral("auto_save_list"), QStringLiteral("xml/row_auto_save.ui"), kAutoSaveEntries);
  arrange_grid(window().find(QStringLiteral("auto_save_list")),
               [](int i) { return std::pair{i / kAutoSaveColumns, i % kAutoSaveColumns}; });
}

void AutoSavePanel::on_toggle(const ui::Notification& n) {
  enabled_ = !enabled_;
  ui::Control(n.sender).set_selected(enabled_);
  rm::logf("enableAutoSave %d\n", enabled_ ? 1 : 0);
  if (enabled_) {
    window().start_timer(kAutoSaveTimer, kAutoSavePeriodMs);
  } else {
    window().kill_timer(kAutoSaveTimer);
  }
}

}  // namespace rm::app
