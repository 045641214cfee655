/*
 * Shows a modal message box from "xml/msgbox.ui" with up to three buttons, whose results are 1, 0
 * and 2 in order. Every call records what was shown in static hook state, and a queued test answer
 * is returned before any window is made. Open boxes are tracked, so end_open_boxes can end them
 * all with result 0.
 */
#include "ui/message_box.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPointer>
#include <deque>

#include "base/log.h"
#include "ui/notifications.h"
#include "ui/text_manager.h"
#include "ui/window.h"

namespace rm::ui {
namespace {

// answers is a FIFO of preset results, last holds the translated texts of the latest call, and
// count covers every call, including calls answered by a preset.
struct Hooks {
  std::deque<int> answers;
  std::optional<MessageBox::Shown> last;
  int count = 0;
};

Hooks& hooks() {
  static Hooks h;
  return h;
}

constexpr const char* kButtonNames[] = {"confirm_btn", "cancel_btn", "third_btn"};
// Parallel to kButtonNames: confirm gives 1, cancel gives 0, the third button gives 2.
constexpr int kButtonResults[] = {1, 0, 2};

QList<QPointer<Window>>& open_boxes() {
  static QList<QPointer<Window>> boxes;
  return boxes;
}

class MessageWindow final : public Window {
 public:
  explicit MessageWindow(QWidget* owner) : Window(owner) {}

 protected:
  void notify(const Notification& n) override {
    // Other events are dropped, not passed on to Window::notify.
    if (n.event != QLatin1String(event::kClick)) return;
    for (int i = 0; i < 3; ++i) {
      if (n.name == QLatin1String(kButtonNames[i])) end_modal(kButtonResults[i]);
    }
  }
};

// A long text (a path, a translation longer than the English) makes the box taller, with the
// buttons below the text, rather than cutting the text off.
void grow_to_text(Window& box) {
  auto* label = qobject_cast<QLabel*>(box.find(QStringLiteral("msg_text")));
  if (!label) return;
  label->ensurePolished();
  const QRect room = label->contentsRect();
  // Wrapped height at the label's contents width; the 100000 height keeps the rectangle from
  // limiting it. A text needing 60 pixels in a 40-pixel room grows the label and window by 20 and
  // moves each button down 20.
  const int needed = QFontMetrics(label->font())
                         .boundingRect(QRect(0, 0, room.width(), 100000), Qt::TextWordWrap, label->text())
                         .height();
  const int grow = needed - room.height();
  if (grow <= 0) return;
  label->resize(label->width(), label->height() + grow);
  for (const char* name : kButtonNames) {
    if (QWidget* button = box.find(QLatin1String(name))) button->move(button->x(), button->y() + grow);
  }
  box.setFixedSize(box.width(), box.height() + grow);
}

}  // namespace

int MessageBox::show(QWidget* owner, const QString& title, const QString& text, const QStringList& buttons) {
  // Only the first three labels are kept; an empty list gives a single confirm button.
  const QStringList labels = buttons.isEmpty() ? QStringList{QStringLiteral("${confirm}")} : buttons.mid(0, 3);
  Shown shown{tr_key(title), tr_key(text), {}};
  for (const QString& label : labels) shown.buttons.append(tr_key(label));
  Hooks& h = hooks();
  h.last = shown;
  ++h.count;
  logf("message box: %s\n", qPrintable(shown.text));
  // A preset answer returns before the layout loads, so no window appears.
  if (!h.answers.empty()) {
    const int answer = h.answers.front();
    h.answers.pop_front();
    return answer;
  }

  MessageWindow box(owner);
  // A missing layout returns 0, the same result as cancel.
  if (!box.load_layout(QStringLiteral("xml/msgbox.ui"))) return 0;
  box.set_title(title);
  box.control(QStringLiteral("msg_title")).set_text(title);
  box.control(QStringLiteral("msg_text")).set_text(text);
  for (int i = 0; i < 3; ++i) {
    Control button = box.control(QLatin1String(kButtonNames[i]));
    // Buttons without a label are hidden.
    button.set_visible(i < labels.size());
    if (i < labels.size()) button.set_text(labels[i]);
  }
  grow_to_text(box);
  // The box is a stack local and is removed from the list before it goes out of scope.
  open_boxes().append(&box);
  // Blocks until end_modal, called by a button or by end_open_boxes.
  const int result = box.run_modal();
  open_boxes().removeAll(&box);
  return result;
}

int MessageBox::notice(QWidget* owner, const QString& text) {
  return show(owner, QStringLiteral("${tips}"), text, {QStringLiteral("${confirm}")});
}

int MessageBox::question(QWidget* owner, const QString& text) {
  return show(owner, QStringLiteral("${tips}"), text, {QStringLiteral("${confirm}"), QStringLiteral("${cancel}")});
}

void MessageBox::end_open_boxes() {
  for (const QPointer<Window>& box : open_boxes()) {
    // Ended with 0, the same result as cancel.
    if (box) box->end_modal(0);
  }
}

void MessageBox::set_next_answer(int answer) { hooks().answers.push_back(answer); }

std::optional<MessageBox::Shown> MessageBox::last_shown() { return hooks().last; }

int MessageBox::shown_count() { return hooks().count; }

// Clears the queued answers, the last shown texts and the count.
void MessageBox::reset_hooks() { hooks() = Hooks{}; }

}  // namespace rm::ui
