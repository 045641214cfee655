#pragma once
// Base of every window of the program. A window is built from a named Qt Designer layout under the
// skin ("xml/Main_dlg.ui" is read from ":/skin/xml/Main_dlg.ui"), finds its controls by name and
// receives everything through three virtual handlers:
//   notify()      toolkit notifications of its controls ("click", "valuechanged", ...),
//   on_message()  posted messages (device link, worker threads) and pop-up menu items (1027),
//   on_timer()    its timers, started and killed by fixed ids.
//
// The notifications the toolkit sends are named in ui/notifications.h.
// Custom controls send their own names with notify_owner().
#include <QHash>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>

#include "base/poster.h"
#include "ui/control.h"

class QEventLoop;
class QVBoxLayout;

namespace rm::ui {

struct Notification {
  QWidget* sender = nullptr;
  QString name;     // the sender's control name, e.g. "slider_ch_volume_3"
  QString pattern;  // the name in its row layout, e.g. "slider_ch_volume_%d" (== name when not a row control)
  int index = -1;   // the row index (user data) of the sender, -1 for controls outside rows
  int index2 = -1;  // the second index of a grid cell's control ("box_%d_%d"), -1 otherwise
  QString event;    // "click", "valuechanged", ...
};

class Window : public QWidget {
  Q_OBJECT

 public:
  explicit Window(QWidget* parent = nullptr);
  ~Window() override;

  // Builds the window's content from a layout ("xml/Main_dlg.ui"); the window takes the layout's
  // size (scaled by the display scale) and its title. Returns false when the layout is missing or bad.
  bool load_layout(const QString& layout);
  // Loads a layout into the container control `container` (replacing what it holds).
  bool load_into(const QString& container, const QString& layout);
  // Loads the row layout once per index 0..count-1 into `container` (appended in order, laid out
  // by the container's layout or stacked in `direction` when it has none). Every "%d" in the row's
  // control names is replaced by the index, and each control gets the index as user data.
  enum class Direction { Vertical, Horizontal };
  bool load_rows(const QString& container, const QString& rowLayout, int count,
                 Direction direction = Direction::Vertical);
  // Appends one row with the given index (as load_rows does for each of its rows).
  bool add_row(const QString& container, const QString& rowLayout, int index,
               Direction direction = Direction::Vertical);
  // Appends one cell of a two-index grid: the first "%d" of each name becomes `first`, the second
  // `second` ("box_enable_%d_%d" -> "box_enable_3_5"); notifications carry both indexes.
  bool add_cell(const QString& container, const QString& cellLayout, int first, int second,
                Direction direction = Direction::Horizontal);

  // Control by name; by printf pattern and index ("eq_freq_%d", 3). Missing controls give an
  // empty handle.
  Control control(const QString& name) const;
  Control control(const QString& pattern, int index) const;
  QWidget* find(const QString& name) const;

  // Sends notification `event` for `sender` to notify() (what the toolkit does on user input).
  void send_notification(QWidget* sender, const QString& event);
  // Resizing the named control sends "windowsize" with it as sender.
  void watch_size(const QString& name);

  // Window title; "${key}" is translated now and on every language change.
  void set_title(const QString& title);

  // The widget the layout was loaded into (nullptr before load_layout).
  QWidget* content() const { return content_; }

  // Receives posted messages for the window's slot and pop-up menu items (WM_MENU_ITEM with a
  // MenuItemRecord). The message owns its record; it is freed after the handler returns.
  virtual void on_message(PostedMessage& message);
  // Queues a message to this window (UI thread); dropped if the window is gone at delivery.
  void post_to_self(PostedMessage message);

  // Registers this window as the receiver of messages posted to `slot` (see QtPoster).
  void set_slot(WindowSlot slot);

  // Timers with fixed ids. Starting a running id restarts it with the new period.
  void start_timer(int id, int period_ms);
  void kill_timer(int id);
  bool timer_running(int id) const;
  // Test hook: runs on_timer(id) now, as if the period had elapsed. False when the timer is not running.
  bool fire_timer(int id);

  // Modal loop: shows the window modal and returns the value given to end_modal(); closing the
  // window returns 0. A test can install a modal hook so that no loop runs at all.
  int run_modal();
  void end_modal(int result);
  bool in_modal() const { return modal_loop_ != nullptr; }
  int modal_result() const { return modal_result_; }
  using ModalHook = std::function<int(Window& window)>;
  static void set_modal_hook(ModalHook hook);  // empty hook restores the real loop

  // Re-translates every remembered "${key}" text of the window (done on a language change).
  void apply_texts();
  // Re-applies the display scale to the loaded layout (done when the DPI changes).
  void apply_scale();
  // The layout's size at 96 DPI (invalid before a layout is loaded).
  QSize base_size() const { return base_size_; }

  // Every live Window, in creation order.
  static QList<Window*> live_windows();

 protected:
  virtual void notify(const Notification& notification);
  virtual void on_timer(int id);
  // Called once after load_layout() built the controls.
  virtual void on_layout_loaded() {}

  void closeEvent(QCloseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void timerEvent(QTimerEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void wire(QWidget* root);
  // Loads `layout` into `container`'s layout (created in `direction` when it has none), lets
  // `name_fill` rename its controls, then wires, translates and scales it.
  bool append_into(const QString& container, const QString& layout, Direction direction,
                   const std::function<void(QWidget*)>& name_fill);
  void dispatch(QWidget* sender, const QString& event);

  QWidget* content_ = nullptr;
  QVBoxLayout* layout_ = nullptr;
  QSize base_size_;
  QString title_key_;
  QHash<int, int> timers_;  // fixed id -> Qt timer id
  QEventLoop* modal_loop_ = nullptr;
  int modal_result_ = 0;
  bool has_slot_ = false;
  WindowSlot slot_ = WindowSlot::Main;
};

// Sends `event` from a control (typically a custom control) to the Window that contains it.
// Returns false when the control is in no Window.
bool notify_owner(QWidget* sender, const QString& event);

}  // namespace rm::ui
