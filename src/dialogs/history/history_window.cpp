/*
 * Shows the edit history as a list, lets the user pick a position in it, and ends the dialog with
 * that position. The constructor fills the position label and the rows, then runs show_choice once
 * for the current row. Each later list selection runs show_choice again, which turns "btn_go" on
 * or off and names the undo or redo count. go() accepts only a row that selected_position allows.
 * The history is only read here; chosen_ is set just before the dialog ends with 1.
 */
#include "dialogs/history/history_window.h"

#include <QListWidget>

#include "base/log.h"
#include "dialogs/common/dialog_frame.h"
#include "ui/notifications.h"
#include "ui/text_manager.h"

namespace rm::dialogs {
namespace {

using namespace ui::event;

// Marks the row of the current position; the other rows are indented as much.
const QString kHereMark = QStringLiteral("▶ ");
const QString kNotHere = QStringLiteral("    ");

}  // namespace

std::vector<ui::NotifyRoute> HistoryWindow::make_routes() {
  using W = HistoryWindow;
  return {
      {"list_history", kItemSelect, ui::handler_of(this, &W::show_choice), "show choice"},
      {"btn_go", kClick, ui::handler_of(this, &W::go), "go"},
      {"cancel_btn", kClick, ui::handler_of(this, &W::close_window), "close window"},
      {"closebtn", kClick, ui::handler_of(this, &W::close_window), "close window"},
  };
}

HistoryWindow::HistoryWindow(QWidget* owner, const EditHistory& history) : ui::Window(owner), history_(history) {
  setObjectName(QStringLiteral("HistoryWnd"));
  load_layout(QStringLiteral("xml/history.ui"));
  setWindowTitle(ui::tr_key(QStringLiteral("${title_history}")));
  control(QStringLiteral("label_position"))
      .set_text(ui::tr_filled(QStringLiteral("${history_position}"),
                              {QString::number(history_.Position()), QString::number(history_.Steps().size())}));
  show_rows();
  show_choice();
}

void HistoryWindow::notify(const ui::Notification& n) { ui::route_notification(routes_, n); }

void HistoryWindow::show_rows() {
  auto* list = control(QStringLiteral("list_history")).as<QListWidget>();
  if (list == nullptr) return;
  list->clear();
  const std::vector<HistoryStep>& steps = history_.Steps();
  const QString undone = ui::tr_key(QStringLiteral("${history_undone}"));
  // The loop runs to steps.size() inclusive, giving one row more than there are steps: row 0 is
  // the start, and row n is the position after step n. With 3 steps and position 2, rows 0 to 3
  // are made, row 2 is marked, and row 3 is named undone.
  for (size_t row = 0; row <= steps.size(); ++row) {
    QString text = row == history_.Position() ? kHereMark : kNotHere;
    if (row == 0) {
      text += ui::tr_key(QStringLiteral("${history_start}"));
    } else {
      text += QStringLiteral("%1. ").arg(row) + from_utf8(steps[row - 1].label);
      if (row > history_.Position()) text += QStringLiteral("  ") + undone;
    }
    auto* item = new QListWidgetItem(text, list);
    // Below the floor the history holds a step's text but can no longer take the amplifier there.
    if (row < history_.Floor()) item->setFlags(item->flags() & ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable));
  }
  // Starting on the current position means the constructor's show_choice finds no move, so
  // "btn_go" starts disabled.
  list->setCurrentRow(static_cast<int>(history_.Position()));
}

bool HistoryWindow::selected_position(size_t& position) const {
  const int row = control(QStringLiteral("list_history")).current();
  // Refuses no selection (-1), a row past the last position, and a row below the floor. A disabled
  // row then never becomes a target, even if the list reports it as current.
  if (row < 0 || static_cast<size_t>(row) > history_.Steps().size() || static_cast<size_t>(row) < history_.Floor()) {
    return false;
  }
  position = static_cast<size_t>(row);
  return true;
}

void HistoryWindow::show_choice() {
  size_t position = 0;
  // A move needs a reachable row other than the current position; only then can "btn_go" be
  // pressed.
  const bool moves = selected_position(position) && position != history_.Position();
  control(QStringLiteral("btn_go")).set_enabled(moves);
  QString text;
  // For example, at position 5, choosing row 2 names 3 steps to undo, while choosing row 7 names 2
  // steps to redo.
  if (moves && position < history_.Position()) {
    text = ui::tr_filled(QStringLiteral("${history_undo_steps}"), {QString::number(history_.Position() - position)});
  } else if (moves) {
    text = ui::tr_filled(QStringLiteral("${history_redo_steps}"), {QString::number(position - history_.Position())});
  }
  control(QStringLiteral("label_choice")).set_text(text);
}

void HistoryWindow::go() {
  size_t position = 0;
  // This is the same test show_choice uses, so the dialog never ends with 1 for the current
  // position or an unreachable row.
  if (!selected_position(position) || position == history_.Position()) return;
  chosen_ = position;
  logf("history list: to %zu of %zu steps\n", chosen_, history_.Steps().size());
  end_modal(1);
}

void HistoryWindow::close_window() { end_modal(0); }

}  // namespace rm::dialogs
