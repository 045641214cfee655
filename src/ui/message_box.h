#pragma once
// The one message box: a modal window (layout "xml/msgbox.ui") with a title, a text and up to three
// buttons "confirm_btn", "cancel_btn", "third_btn" with given labels. Result: 1 for the first
// button, 0 for the second or for closing the box, 2 for the third. Texts may be "${key}".
#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace rm::ui {

class MessageBox {
 public:
  // `buttons`: 1 to 3 labels in the order confirm, cancel, third (an empty list gives "${confirm}").
  static int show(QWidget* owner, const QString& title, const QString& text, const QStringList& buttons);
  // A notice titled "${tips}" with the single button "${confirm}".
  static int notice(QWidget* owner, const QString& text);
  // A question titled "${tips}" with "${confirm}" and "${cancel}": 1 yes, 0 no.
  static int question(QWidget* owner, const QString& text);

  // Ends every open message box with result 0 (a device plug event closes leftover notices).
  static void end_open_boxes();

  // Test hooks: the next box returns `answer` at once without showing anything (answers queue up);
  // every box, answered or not, is recorded.
  static void set_next_answer(int answer);
  struct Shown {
    QString title;        // translated
    QString text;         // translated
    QStringList buttons;  // translated
  };
  static std::optional<Shown> last_shown();
  static int shown_count();
  static void reset_hooks();
};

}  // namespace rm::ui
