#pragma once
// Helpers shared by the toolkit tests: paths of the test layouts and a window that records what
// reaches its handlers.
#include <QString>
#include <vector>

#include "ui/window.h"

namespace rm::ui::test {

inline QString layout_path(const char* name) { return QStringLiteral(RM_UI_TEST_LAYOUTS "/") + name; }

class RecordingWindow : public Window {
 public:
  using Window::Window;

  struct Seen {
    QString name;
    QString pattern;
    int index;
    QString event;
    int index2 = -1;
  };
  std::vector<Seen> notifications;
  std::vector<PostedMessage> messages;
  std::vector<int> timers;

  bool saw(const QString& name, const QString& event) const {
    for (const Seen& s : notifications) {
      if (s.name == name && s.event == event) return true;
    }
    return false;
  }
  void on_message(PostedMessage& message) override { messages.push_back(std::move(message)); }

 protected:
  void notify(const Notification& n) override {
    notifications.push_back({n.name, n.pattern, n.index, n.event, n.index2});
  }
  void on_timer(int id) override { timers.push_back(id); }
};

}  // namespace rm::ui::test
