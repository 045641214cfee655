/*
 * Opens Qt file choosers unless a test has queued an answer. Each call first takes the oldest
 * queued path from a function-local deque and returns it at once, so answers come back first in,
 * first out.
 */
#include "ui/file_dialog.h"

#include <QFileDialog>
#include <deque>

#include "ui/text_manager.h"
#include "ui/unscripted_modal.h"

namespace rm::ui {
namespace {

std::deque<QString>& next_files() {
  static std::deque<QString> files;
  return files;
}

bool take_next(QString* path) {
  if (next_files().empty()) return false;
  *path = next_files().front();
  next_files().pop_front();
  return true;
}

}  // namespace

QString FileDialog::open_file(QWidget* owner, const QString& title, const QString& filter) {
  QString path;
  if (take_next(&path)) return path;
  // When stop_unscripted_modal returns true, the chooser is not shown and the call returns an
  // empty string, the same result as a cancel.
  if (stop_unscripted_modal({QStringLiteral("file dialog"), tr_key(title), filter})) return {};
  return QFileDialog::getOpenFileName(owner, tr_key(title), QString(), filter);
}

QString FileDialog::save_file(QWidget* owner, const QString& title, const QString& filter,
                              const QString& suggested_name) {
  QString path;
  if (take_next(&path)) return path;
  if (stop_unscripted_modal({QStringLiteral("file dialog"), tr_key(title), filter})) return {};
  return QFileDialog::getSaveFileName(owner, tr_key(title), suggested_name, filter);
}

void FileDialog::set_next_file(const QString& path) { next_files().push_back(path); }

void FileDialog::reset_hooks() { next_files().clear(); }

}  // namespace rm::ui
