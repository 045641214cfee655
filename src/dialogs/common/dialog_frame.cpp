#include "dialogs/common/dialog_frame.h"

#include <QLineEdit>

namespace rm::dialogs {

bool end_on_answer_button(ui::Window& window, const ui::Notification& n) {
  if (n.event != QLatin1String("click")) return false;
  if (n.name == QLatin1String("confirm_btn")) {
    window.end_modal(1);
  } else if (n.name == QLatin1String("cancel_btn") || n.name == QLatin1String("closebtn")) {
    window.end_modal(0);
  } else if (n.name == QLatin1String("third_btn")) {
    window.end_modal(2);
  } else {
    return false;
  }
  return true;
}

std::string utf8(const QString& text) { return text.toStdString(); }

QString from_utf8(const std::string& text) { return QString::fromStdString(text); }

void focus_and_select(ui::Control edit) {
  edit.set_focus();
  if (auto* line = edit.as<QLineEdit>()) line->selectAll();
}

}  // namespace rm::dialogs
