/*
 * Asks for a name in a modal window, or returns a queued test answer instead. ask first takes an
 * answer from the queue filled by set_next_text. Only when the queue is empty does it load the
 * layout into a NameWindow and run it modally, reading the edit back when the result is 1.
 */
#include "ui/name_entry.h"

#include <deque>

#include "ui/notifications.h"
#include "ui/notify_route.h"
#include "ui/window.h"

namespace rm::ui {
namespace {

// A function-local static, so the queue exists on first use; a queued std::nullopt answers as a
// cancel.
std::deque<std::optional<QString>>& next_texts() {
  static std::deque<std::optional<QString>> texts;
  return texts;
}

class NameWindow final : public Window {
 public:
  explicit NameWindow(QWidget* owner) : Window(owner) {}

 protected:
  void notify(const Notification& n) override { route_notification(routes_, n); }

 private:
  // Shared by the confirm button and Return in the edit, so both end the modal loop with 1.
  const NotifyHandler confirm_ = [this](const Notification&) { end_modal(1); };
  const std::vector<NotifyRoute> routes_ = {
      {"confirm_btn", event::kClick, confirm_, "confirm"},
      {"edit_name", event::kReturn, confirm_, "confirm"},
      {"cancel_btn", event::kClick, [this](const Notification&) { end_modal(0); }, "cancel"},
  };
};

}  // namespace

std::optional<QString> NameEntry::ask(QWidget* owner, const QString& title, const QString& initial) {
  if (!next_texts().empty()) {
    std::optional<QString> text = next_texts().front();
    next_texts().pop_front();
    return text;
  }
  NameWindow window(owner);
  if (!window.load_layout(QStringLiteral("xml/msg_name.ui"))) return std::nullopt;
  window.control(QStringLiteral("msg_title")).set_text(title);
  window.set_title(title);
  window.control(QStringLiteral("edit_name")).set_text(initial);
  window.control(QStringLiteral("edit_name")).set_focus();
  if (window.run_modal() != 1) return std::nullopt;
  return window.control(QStringLiteral("edit_name")).text();
}

void NameEntry::set_next_text(std::optional<QString> text) { next_texts().push_back(std::move(text)); }

void NameEntry::reset_hooks() { next_texts().clear(); }

}  // namespace rm::ui
