#pragma once
// The edit history as a list (layout "xml/history.ui"), to go back or forward several steps at
// once. "list_history" holds one row per position: the first for the start, before any step, then
// one per step with its label, oldest first; the row of the current position is marked and the
// steps after it are named undone. Rows the history can no longer go back to (dropped past its
// limit, or cut off where the amplifier changed) cannot be chosen. "btn_go" ends the dialog with 1
// once a row other than the current one is chosen; the caller then walks the history to chosen()
// through its undo and redo, which sends and checks what the amplifier is to change. "cancel_btn"
// and "closebtn" end it with 0. The dialog itself sends nothing.
#include <cstddef>
#include <vector>

#include "model/history/edit_history.h"
#include "ui/notify_route.h"
#include "ui/window.h"

namespace rm::dialogs {

class HistoryWindow final : public ui::Window {
  Q_OBJECT

 public:
  HistoryWindow(QWidget* owner, const EditHistory& history);

  // How the window routes its controls' notifications.
  const std::vector<ui::NotifyRoute>& notify_routes() const { return routes_; }

  // The position of the chosen row: how many steps are to be applied.
  size_t chosen() const { return chosen_; }

 protected:
  void notify(const ui::Notification& n) override;

 private:
  void show_rows();
  // The list's current row as a position the history can reach, or none.
  bool selected_position(size_t& position) const;
  void show_choice();
  void go();
  void close_window();

  const EditHistory& history_;
  size_t chosen_ = 0;
  // The table notify() routes by; its handlers reach the window only when called.
  std::vector<ui::NotifyRoute> make_routes();
  std::vector<ui::NotifyRoute> routes_ = make_routes();
};

}  // namespace rm::dialogs
