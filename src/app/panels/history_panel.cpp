#include "app/panels/history_panel.h"

#include <QKeySequence>
#include <QShortcut>
#include <QTimer>
#include <QWidget>

#include "base/log.h"
#include "dialogs/history/history_window.h"
#include "model/edit/protection_ops.h"
#include "model/equalizer_manager.h"
#include "model/history/history_resume.h"
#include "preset/history_file.h"
#include "ui/message_box.h"
#include "ui/notifications.h"
#include "ui/text_manager.h"

namespace rm::app {

namespace {

// The A/B swap key: one key, as an installer switches by ear without looking.
constexpr Qt::Key kSwapKey = Qt::Key_F2;

}  // namespace

HistoryPanel::HistoryPanel(MainScreen& screen, const Clock& clock) : Panel(screen), clock_(clock) {
  using P = HistoryPanel;
  notify_routes_ = {
      {"btn_undo", ui::event::kClick, on(&P::on_undo), "undo"},
      {"btn_redo", ui::event::kClick, on(&P::on_redo), "redo"},
      {"btn_ab", ui::event::kClick, on(&P::on_ab), "A/B swap"},
  };
  menu_routes_ = {
      {"advance_item_undo", on(&P::on_undo_item), "undo"},
      {"advance_item_redo", on(&P::on_redo_item), "redo"},
      {"advance_item_history", on(&P::on_history_item), "edit history list"},
      {"advance_item_store_a", on(&P::on_store_a), "store tune A"},
      {"advance_item_store_b", on(&P::on_store_b), "store tune B"},
      {"advance_item_ab", on(&P::on_ab_item), "A/B swap"},
  };
}

void HistoryPanel::build() {
  QWidget* w = &window();
  const auto shortcut = [w](const QKeySequence& keys, auto&& action) {
    auto* s = new QShortcut(keys, w);
    s->setContext(Qt::WindowShortcut);
    QObject::connect(s, &QShortcut::activated, w, action);
  };
  shortcut(QKeySequence(Qt::CTRL | Qt::Key_Z), [this] { undo(); });
  shortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), [this] { redo(); });
  shortcut(QKeySequence(Qt::CTRL | Qt::Key_Y), [this] { redo(); });
  shortcut(QKeySequence(kSwapKey), [this] { swap_ab(); });
  history_.MarkSaved(manager().LiveProfile());
  refresh();
}

void HistoryPanel::begin_action() {
  if (in_action_) return;
  before_ = manager().LiveProfile();
  in_action_ = true;
}

void HistoryPanel::end_action(std::string_view source, bool released) {
  if (!in_action_) return;
  in_action_ = false;
  const bool recorded = history_.Record(before_, manager().LiveProfile(), source, clock_.now_ms());
  if (released) history_.Close(source);
  unsaved_step_ = unsaved_step_ || recorded;
  if (released && unsaved_step_) save();
  if (recorded || released) refresh();
}

void HistoryPanel::resume(std::optional<std::filesystem::path> file) {
  file_ = std::move(file);
  unsaved_step_ = false;
  if (!file_) {
    // Nothing kept on disk: the steps of this session go on if the amplifier is where they left it
    // (a reconnection of the same amplifier); what was just read counts as saved.
    if (!history_.Steps().empty() &&
        !MatchHistory(history_.Steps(), history_.Position(), manager().LiveProfile()).matches) {
      logf("history: the amplifier connected is not where the history left it; a fresh history starts\n");
      history_.Clear();
    }
    history_.MarkSaved(manager().LiveProfile());
    refresh();
    return;
  }
  const std::string why = TakeUpHistory(LoadHistoryFile(*file_), manager().LiveProfile(), history_);
  if (!why.empty()) tell_fresh_start(why);
  else if (!history_.Steps().empty()) {
    logf("history: %zu steps taken up, %zu applied\n", history_.Steps().size(), history_.Position());
  }
  refresh();
}

void HistoryPanel::tell_fresh_start(const std::string& why) {
  logf("history: a fresh history starts: %s\n", why.c_str());
  // Told once the connection has finished, not in the middle of it.
  const QString text = ui::tr_key(QStringLiteral("${history_fresh}")) + QLatin1Char('\n') + QString::fromStdString(why);
  QTimer::singleShot(0, &window(), [this, text] { ui::MessageBox::notice(&window(), text); });
}

void HistoryPanel::save_if_changed() {
  if (unsaved_step_) save();
}

void HistoryPanel::save() {
  unsaved_step_ = false;
  if (!file_) return;
  // A failed write leaves the previous file whole; the history in the window goes on.
  SaveHistoryFile(*file_, history_);
}

void HistoryPanel::mark_saved() {
  history_.MarkSaved(manager().LiveProfile());
  // Kept at once: the client's unsaved mark reads it from the same file.
  save();
  show_title();
}

bool HistoryPanel::unsaved() const { return history_.Unsaved(manager().LiveProfile()); }

bool HistoryPanel::may_leave() {
  if (!unsaved()) return true;
  // The message box's results: 1 its first button, 0 the second or closing it, 2 the third.
  const int answer = ui::MessageBox::show(
      &window(), QStringLiteral("${tips}"), QStringLiteral("${leave_unsaved}"),
      {QStringLiteral("${leave_save_scene}"), QStringLiteral("${cancel}"), QStringLiteral("${leave_discard}")});
  logf("leaving with unsaved changes: answer %d\n", answer);
  if (answer == 2) return true;
  if (answer != 1) return false;
  if (save_to_scene) save_to_scene();
  // A scene window left without saving keeps the program open.
  return !unsaved();
}

void HistoryPanel::go_to(const SceneProfile& target) {
  // A step kept from earlier may break the rules as they stand now: it is held before it is sent.
  show_changed(MoveLiveWithinRules(manager(), link(), target));
}

void HistoryPanel::keep_connection_facts(const SceneProfile& facts) {
  // The model keeps what the connection told it (model, versions) and takes the tune.
  SceneProfile& live = manager().LiveProfile();
  live.model = facts.model;
  live.masterVersion = facts.masterVersion;
  live.slaveVersion = facts.slaveVersion;
  live.flashVersion = facts.flashVersion;
}

void HistoryPanel::show_changed(int sent) {
  logf("history: %d commands sent\n", sent);
  manager().UpdateAllChannelCurves();
  if (screen_.redraw) screen_.redraw();
  if (screen_.update_equalizer) screen_.update_equalizer(-1);
  // More than a handful of commands: the loading window shows until the link has sent them.
  if (sent > 1 && screen_.wait_for_queue) screen_.wait_for_queue(sent * 2 + 10);
  if (screen_.tell_held) screen_.tell_held();
}

void HistoryPanel::undo() {
  if (history_.CanUndo()) walk_to(history_.Position() - 1);
}

void HistoryPanel::redo() {
  if (history_.CanRedo()) walk_to(history_.Position() + 1);
}

void HistoryPanel::open_list() {
  dialogs::HistoryWindow list(&window(), history_);
  if (list.run_modal() == 1) walk_to(list.chosen());
}

void HistoryPanel::walk_to(size_t position) {
  const bool back = position < history_.Position();
  const EditHistory::Walk walk = history_.WalkTo(manager().LiveProfile(), position);
  for (const std::string& label : walk.labels) logf("%s: %s\n", back ? "undo" : "redo", label.c_str());
  // As far as the history could go: the steps before a stop are sent, the stop is told.
  if (!walk.labels.empty()) {
    go_to(walk.target);
    save();
  }
  if (walk.outcome == EditHistory::Outcome::kAmplifierChanged) {
    ui::MessageBox::notice(&window(), ui::tr_key(QStringLiteral("${history_stopped}")) + QLatin1Char('\n') +
                                          QString::fromStdString(history_.note()));
  }
  refresh();
}

void HistoryPanel::store(AbSlot slot) {
  ab_.Store(slot, manager().LiveProfile());
  refresh();
}

void HistoryPanel::swap_ab() {
  if (!ab_.Has(AbSlot::kA) || !ab_.Has(AbSlot::kB)) {
    ui::MessageBox::notice(&window(), ui::tr_key(QStringLiteral("${ab_store_first}")));
    return;
  }
  SceneProfile& live = manager().LiveProfile();
  const SceneProfile before = live;
  const AbSlots::Swap swap = SwapWithinRules(manager(), link(), ab_);
  keep_connection_facts(before);
  // The swap is an edit like any other: one step of the history.
  history_.Record(before, live, "A/B", clock_.now_ms());
  history_.Close("A/B");
  save();
  show_changed(swap.commands);
  refresh();
}

void HistoryPanel::refresh() {
  const auto tip = [this](const char* name, const QString& text) {
    if (QWidget* w = window().find(QLatin1String(name))) w->setToolTip(text);
  };
  control(QStringLiteral("btn_undo")).set_enabled(history_.CanUndo());
  control(QStringLiteral("btn_redo")).set_enabled(history_.CanRedo());
  tip("btn_undo", history_.CanUndo()
                      ? ui::tr_filled(QStringLiteral("${undo_step}"), {QString::fromStdString(history_.UndoLabel())})
                      : QString());
  tip("btn_redo", history_.CanRedo()
                      ? ui::tr_filled(QStringLiteral("${redo_step}"), {QString::fromStdString(history_.RedoLabel())})
                      : QString());
  const AbSlot playing = ab_.Playing();
  const QString slot = playing == AbSlot::kB ? QStringLiteral("B") : QStringLiteral("A");
  control(QStringLiteral("btn_ab"))
      .set_text(playing == AbSlot::kNone ? QStringLiteral("A/B") : QStringLiteral("A/B: ") + slot);
  const int differ = ab_.Differences();
  tip("btn_ab", differ < 0 ? ui::tr_key(QStringLiteral("${ab_store_first}"))
                           : ui::tr_filled(QStringLiteral("${ab_state}"), {slot, QString::number(differ)}));
  show_title();
}

void HistoryPanel::show_title() {
  const QString mark = unsaved() ? QStringLiteral(" *") : QString();
  QString title = window().windowTitle();
  if (title.endsWith(QLatin1String(" *"))) title.chop(2);
  window().setWindowTitle(title + mark);
}

}  // namespace rm::app
