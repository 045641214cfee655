/*
 * Builds the click routes that end a modal loop with an answer number, plus small helpers for
 * UTF-8 text and for focusing an edit.
 */
#include "dialogs/common/dialog_frame.h"

#include <QLineEdit>

#include "ui/notifications.h"

namespace rm::dialogs {

ui::NotifyRoute answer_route(ui::Window& window, const char* button, std::function<void()> then) {
  const QLatin1String name(button);
  // Only two names are checked, so "cancel_btn", "closebtn" or any other name ends the loop with
  // 0.
  const int answer = name == QLatin1String("confirm_btn") ? 1 : name == QLatin1String("third_btn") ? 2 : 0;
  return {button, ui::event::kClick,
          [&window, answer, then = std::move(then)](const ui::Notification&) {
            window.end_modal(answer);
            if (then) then();
          },
          "answer"};
}

std::string utf8(const QString& text) { return text.toStdString(); }

QString from_utf8(const std::string& text) { return QString::fromStdString(text); }

void focus_and_select(ui::Control edit) {
  edit.set_focus();
  if (auto* line = edit.as<QLineEdit>()) line->selectAll();
}

}  // namespace rm::dialogs
