/*
 * Runs the auto-save area. A click on the switch flips it. Switching on saves once at once and
 * starts the periodic timer, and switching off kills the timer. Each timer tick runs the same
 * step. The step creates the saver on first use, hands it the live scene content, and writes the
 * label of the entry it filled into that entry's control. A click on an entry reads that entry's
 * file into the manager, then asks the controller to push or show the live scene.
 */
#include "app/panels/auto_save_panel.h"

#include <QDir>

#include "app/main_timers.h"
#include "app/panels/row_grid.h"
#include "base/log.h"
#include "model/sync/connection_controller.h"

namespace rm::app {
namespace {

using namespace ui::event;

constexpr int kAutoSaveColumns = 5;
const QString kEntryPattern = QStringLiteral("autoSave%d");

}  // namespace

AutoSavePanel::AutoSavePanel(MainScreen& screen, ConnectionController& controller, MainView& view)
    : Panel(screen), controller_(controller), view_(view) {
  notify_routes_ = {
      {"enableAutoSave", kClick, on(&AutoSavePanel::on_toggle), "auto-save toggle"},
      {"autoSave*", kClick, on(&AutoSavePanel::on_entry), "auto-save load"},
  };
}

void AutoSavePanel::build() {
  window().load_rows(QStringLiteral("auto_save_list"), QStringLiteral("xml/row_auto_save.ui"), kAutoSaveEntryCount);
  arrange_grid(window().find(QStringLiteral("auto_save_list")), [](int i) {
    // Entries fill the grid row by row, five to a row; entry 7 goes to row 1, column 2.
    return std::pair{i / kAutoSaveColumns, i % kAutoSaveColumns};
  });
}

void AutoSavePanel::on_toggle(const ui::Notification& n) {
  enabled_ = !enabled_;
  ui::Control(n.sender).set_selected(enabled_);
  rm::logf("enableAutoSave %d\n", enabled_ ? 1 : 0);
  if (enabled_) {
    // Saving at once means the first save does not wait a whole period after the switch goes on.
    step();
    window().start_timer(kAutoSaveTimer, kAutoSavePeriodMs);
  } else {
    window().kill_timer(kAutoSaveTimer);
  }
}

void AutoSavePanel::on_timer() { step(); }

void AutoSavePanel::step() {
  // A tick that arrives after the switch went off does nothing.
  if (!enabled_) return;
  // The folders are fixed at the first step: the working folder the program was started in, else
  // the user's data folder.
  if (!saver_) {
    saver_ = std::make_unique<AutoSaver>(std::filesystem::path(QDir::currentPath().toStdU16String()), UserDataFolder());
  }
  const AutoSaveStepResult r = saver_->Step(SceneContentOf(manager()));
  // A failed step leaves every entry's label as it was.
  if (!r.result.ok()) return;
  control(kEntryPattern, r.entry).set_text(QString::fromStdString(saver_->Entry(r.entry).label));
}

// Nothing loads before the first step has created the saver, for an index outside 0 to
// kAutoSaveEntryCount - 1, or for an entry without a path.
void AutoSavePanel::on_entry(const ui::Notification& n) {
  // An entry that stands for no file still reads "--:--" and does nothing.
  if (!saver_ || n.index < 0 || n.index >= kAutoSaveEntryCount) return;
  const AutoSaveEntry& entry = saver_->Entry(n.index);
  if (entry.path.empty()) return;
  const PresetResult r = ReadSceneFile(entry.path, manager());
  if (!r.ok()) {
    rm::logf("load scene from %s failed", entry.path.string().c_str());
    // A failed read shows the read's message key through the view, and nothing is pushed.
    view_.ShowMessage(MessageRequest{std::string(r.messageKey()), {}, false});
    return;
  }
  rm::logf("load scene from %s", entry.path.string().c_str());
  controller_.PushOrShow(ConnectionController::Push::kLiveScene);
}

}  // namespace rm::app
