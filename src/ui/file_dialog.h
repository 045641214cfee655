#pragma once
// File choosers. An empty result means the user cancelled. Tests queue the next answer.
#include <QString>

class QWidget;

namespace rm::ui {

class FileDialog {
 public:
  // `filter` in Qt form, e.g. "Scene file (*.spf)".
  static QString open_file(QWidget* owner, const QString& title, const QString& filter);
  static QString save_file(QWidget* owner, const QString& title, const QString& filter,
                           const QString& suggested_name = {});

  // Test hook: the next dialog returns `path` at once ("" = cancelled). Answers queue up.
  static void set_next_file(const QString& path);
  static void reset_hooks();
};

}  // namespace rm::ui
