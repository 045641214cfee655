/*
 * Base of every toolkit window: it stays in the window registry for its lifetime, loads layout
 * files into itself or into named containers, and turns control events into Notification records
 * for the virtual notify(). Each load runs the same steps on the new tree: remember unscaled
 * sizes, wire, adopt texts, then scale. Modal runs go to a test hook, then to the unscripted-modal
 * guard, and otherwise to a local event loop ended by end_modal, closeEvent or the destructor.
 */
#include "ui/window.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QFile>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QTimerEvent>
#include <QVBoxLayout>
#include <memory>

#include "base/log.h"
#include "ui/control_text.h"
#include "ui/display_scale.h"
#include "ui/layout_loader.h"
#include "ui/layout_scaler.h"
#include "ui/screen_fit.h"
#include "ui/notifications.h"
#include "ui/text_manager.h"
#include "ui/unscripted_modal.h"
#include "ui/window_registry.h"

namespace rm::ui {
namespace {

Window::ModalHook& modal_hook() {
  static Window::ModalHook hook;
  return hook;
}

// What a window says, for a report of a modal loop nobody answered: its non-empty labels.
QString label_texts(const QWidget& window) {
  QStringList texts;
  for (const QLabel* label : window.findChildren<QLabel*>()) {
    if (!label->text().isEmpty()) texts << label->text();
  }
  return texts.join(QLatin1String(" | "));
}

}  // namespace

// A parented window still gets its own top-level frame through Qt::Window, rather than being drawn
// inside its parent.
Window::Window(QWidget* parent) : QWidget(parent) {
  if (parent) setWindowFlag(Qt::Window, true);
  registry::add_window(this);
}

Window::~Window() {
  registry::remove_window(this);
  // A window destroyed inside its own run_modal ends the loop with 0; run_modal then finds self
  // null and does not touch the window.
  if (modal_loop_) modal_loop_->exit(0);
}

QList<Window*> Window::live_windows() { return registry::windows(); }

bool Window::load_layout(const QString& layout) {
  QString error;
  QWidget* root = load_layout_file(layout, this, &error);
  if (!root) return false;
  // A second load_layout replaces the previous content tree, while the box layout made the first
  // time is reused.
  delete content_;
  content_ = root;
  if (!layout_) {
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    layout_->setSpacing(0);
  }
  layout_->addWidget(root);
  // The root's size from the layout file is the unscaled base that apply_scale turns into the
  // fixed window size.
  base_size_ = root->size();
  // The layout's own window title is kept as a key, so apply_texts can translate it again after a
  // language switch.
  title_key_ = root->windowTitle();
  remember_unscaled(root);
  wire(root);
  adopt_layout_texts(root);
  apply_texts();
  apply_scale();
  on_layout_loaded();
  return true;
}

bool Window::load_into(const QString& container, const QString& layout) {
  QWidget* host = find(container);
  if (!host) {
    logf("container %s not found\n", qPrintable(container));
    return false;
  }
  QWidget* root = load_layout_file(layout, host, nullptr);
  if (!root) return false;
  // Every previous direct child of the container is deleted; only the freshly loaded root stays.
  for (QWidget* old : host->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (old != root) delete old;
  }
  QLayout* host_layout = host->layout();
  if (!host_layout) {
    host_layout = new QVBoxLayout(host);
    host_layout->setContentsMargins(0, 0, 0, 0);
    host_layout->setSpacing(0);
  }
  host_layout->addWidget(root);
  remember_unscaled(root);
  wire(root);
  adopt_layout_texts(root);
  apply_scale_to(root);
  return true;
}

// Stops at the first row that fails. With count 3 and row 1 failing, row 0 stays and the call
// returns false.
bool Window::load_rows(const QString& container, const QString& rowLayout, int count, Direction direction) {
  for (int index = 0; index < count; ++index) {
    if (!add_row(container, rowLayout, index, direction)) return false;
  }
  return true;
}

bool Window::add_row(const QString& container, const QString& rowLayout, int index, Direction direction) {
  return append_into(container, rowLayout, direction, [index](QWidget* row) { fill_row_index(row, index); });
}

bool Window::add_cell(const QString& container, const QString& cellLayout, int first, int second, Direction direction) {
  return append_into(container, cellLayout, direction,
                     [first, second](QWidget* cell) { fill_cell_index(cell, first, second); });
}

bool Window::append_into(const QString& container, const QString& layout, Direction direction,
                         const std::function<void(QWidget*)>& name_fill) {
  QWidget* host = find(container);
  if (!host) {
    logf("container %s not found\n", qPrintable(container));
    return false;
  }
  QLayout* host_layout = host->layout();
  if (!host_layout) {
    // A container without a layout gets a margin-less box in the requested direction. A container
    // that already has a layout keeps it, and direction is then ignored.
    auto* box =
        new QBoxLayout(direction == Direction::Vertical ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight, host);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    host_layout = box;
  }
  QWidget* part = load_layout_file(layout, host, nullptr);
  if (!part) return false;
  name_fill(part);
  host_layout->addWidget(part);
  remember_unscaled(part);
  wire(part);
  adopt_layout_texts(part);
  apply_scale_to(part);
  return true;
}

QWidget* Window::find(const QString& name) const {
  // An empty name returns nullptr rather than matching the first child with an empty object name.
  if (name.isEmpty()) return nullptr;
  return findChild<QWidget*>(name);
}

Control Window::control(const QString& name) const { return Control(find(name)); }

Control Window::control(const QString& pattern, int index) const {
  QString name = pattern;
  // Pattern "ch_mute_%d" with index 3 looks up "ch_mute_3"; every "%d" in the pattern is replaced.
  return Control(find(name.replace(QLatin1String("%d"), QString::number(index))));
}

void Window::watch_size(const QString& name) {
  if (QWidget* w = find(name)) {
    w->setProperty("rm_watch_size", true);
    w->installEventFilter(this);
  }
}

void Window::send_notification(QWidget* sender, const QString& event) { dispatch(sender, event); }

void Window::dispatch(QWidget* sender, const QString& event) {
  Notification n;
  n.sender = sender;
  n.event = event;
  if (sender) {
    n.name = sender->objectName();
    const QVariant pattern = sender->property(kPatternProperty);
    // Outside rows a control has no pattern property, so its name serves as the pattern that route
    // tables compare against; missing indexes become -1.
    n.pattern = pattern.isValid() ? pattern.toString() : n.name;
    const QVariant index = sender->property(kIndexProperty);
    n.index = index.isValid() ? index.toInt() : -1;
    const QVariant second = sender->property(kSecondIndexProperty);
    n.index2 = second.isValid() ? second.toInt() : -1;
  }
  notify(n);
}

void Window::notify(const Notification&) {}

void Window::on_message(PostedMessage&) {}

void Window::post_to_self(PostedMessage message) {
  auto shared = std::make_shared<PostedMessage>(std::move(message));
  // The window is the context object, so Qt drops the queued call if the window is destroyed
  // before delivery.
  QMetaObject::invokeMethod(
      this, [this, shared] { on_message(*shared); }, Qt::QueuedConnection);
}

void Window::set_slot(WindowSlot slot) { registry::fill_slot(slot, this); }

void Window::start_timer(int id, int period_ms) {
  // Restarting an id first stops its running Qt timer, so one id never holds two timers.
  kill_timer(id);
  const int qt_id = startTimer(period_ms);
  if (qt_id != 0) timers_.insert(id, qt_id);
}

void Window::kill_timer(int id) {
  const auto it = timers_.find(id);
  if (it == timers_.end()) return;
  killTimer(*it);
  timers_.erase(it);
}

bool Window::timer_running(int id) const { return timers_.contains(id); }

// Calls on_timer at once, but only for an id that was started and not killed; otherwise returns
// false.
bool Window::fire_timer(int id) {
  if (!timer_running(id)) return false;
  on_timer(id);
  return true;
}

void Window::on_timer(int) {}

void Window::timerEvent(QTimerEvent* event) {
  // A reverse lookup from the Qt timer id to the caller's id; a Qt id not in the map goes to
  // QWidget's own handling.
  const int id = timers_.key(event->timerId(), -1);
  if (id == -1) {
    QWidget::timerEvent(event);
    return;
  }
  on_timer(id);
}

void Window::set_modal_hook(ModalHook hook) { modal_hook() = std::move(hook); }

int Window::run_modal() {
  modal_result_ = 0;
  // A modal hook answers at once and shows nothing. Without a hook, an installed guard receives
  // the title and label texts, and the call returns 0.
  if (modal_hook()) return modal_hook()(*this);
  if (stop_unscripted_modal({QStringLiteral("modal window"), windowTitle(), label_texts(*this)})) return 0;
  QPointer<Window> self(this);
  QEventLoop loop;
  modal_loop_ = &loop;
  setWindowModality(Qt::ApplicationModal);
  // Under a bare X server nothing places a new window: it would open at the screen's corner, and a
  // window taller than the screen would hide its buttons.
  fit_to_owner_screen(*this);
  show();
  raise();
  activateWindow();
  const int result = loop.exec();
  // If the window was deleted while the loop ran, the loop's result is returned without touching
  // any member.
  if (!self) return result;
  modal_loop_ = nullptr;
  hide();
  return result;
}

void Window::end_modal(int result) {
  modal_result_ = result;
  if (modal_loop_) modal_loop_->exit(result);
}

void Window::closeEvent(QCloseEvent* event) {
  if (modal_loop_) {
    // Closing a modal window answers 0; the loop's owner hides it.
    event->ignore();
    end_modal(0);
    return;
  }
  QWidget::closeEvent(event);
}

void Window::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (content_) dispatch(this, QLatin1String(event::kWindowSize));
}

void Window::set_title(const QString& title) {
  title_key_ = title;
  setWindowTitle(tr_key(title));
}

void Window::apply_texts() {
  // An empty key leaves a title set directly with setWindowTitle untouched.
  if (!title_key_.isEmpty()) setWindowTitle(tr_key(title_key_));
  retranslate_tree(this);
}

void Window::apply_scale() {
  if (!content_) return;
  apply_scale_to(content_);
  if (base_size_.isValid()) setFixedSize(scaled(base_size_.width()), scaled(base_size_.height()));
}

// Walks up from the sender, itself included, to the nearest Window and notifies it; returns false
// when no ancestor is a Window.
bool notify_owner(QWidget* sender, const QString& event) {
  for (QWidget* w = sender; w; w = w->parentWidget()) {
    if (auto* window = qobject_cast<Window*>(w)) {
      window->send_notification(sender, event);
      return true;
    }
  }
  return false;
}

}  // namespace rm::ui
