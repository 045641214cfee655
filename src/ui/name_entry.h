#pragma once
// Modal name entry (layout "xml/msg_name.ui": edit "edit_name", buttons "confirm_btn"/"cancel_btn").
#include <QString>
#include <optional>

class QWidget;

namespace rm::ui {

class NameEntry {
 public:
  // The entered text, or nothing when cancelled or closed.
  static std::optional<QString> ask(QWidget* owner, const QString& title, const QString& initial = {});

  // Test hook: the next entry returns `text` at once (std::nullopt = cancelled). Answers queue up.
  static void set_next_text(std::optional<QString> text);
  static void reset_hooks();
};

}  // namespace rm::ui
