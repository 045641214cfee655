#pragma once
// A panel is one area of the main screen. It loads and labels the rows of its area, routes the
// notifications and menu items of its controls to its handlers, and draws its part of the model.
// CMainWnd owns the panels and hands every notification and menu item to the first route that
// takes it. A route without a handler belongs to an operation that does not exist yet: it is
// routed (and traced) but does nothing.
#include <QString>
#include <functional>
#include <vector>

#include "ui/menu.h"
#include "ui/notifications.h"
#include "ui/notify_route.h"
#include "ui/window.h"

namespace rm {
class DeviceLink;
class EqualizerManager;
struct DeviceReports;
}  // namespace rm

namespace rm::app {

using ui::NotifyHandler;
using ui::NotifyRoute;
using ui::route_matches;
using MenuHandler = std::function<void(const ui::MenuItemRecord&)>;

struct MenuRoute {
  const char* item;  // item name or prefix ending in '*'
  MenuHandler handler;
  const char* operation;
};

// What the panels of the main screen share.
struct MainScreen {
  ui::Window& window;
  EqualizerManager& manager;
  DeviceLink& link;
  // The output and speaker position the user last worked on; a channel's own controls make their
  // output current without moving the model's focus.
  int current_channel = 0;
  int current_speaker = 0;
  // Makes output c the focused one and redraws the screen for it.
  std::function<void(int)> focus_output;
  // Redraws every area from the live profile (after an edit that changed many outputs).
  std::function<void()> redraw;
  // Arms GET_MAIN_VOLUME_TIMER after a source switch.
  std::function<void()> start_main_volume_poll;
  // The device's reports the DSP effect and noise options are kept in.
  std::function<DeviceReports&()> reports;
  // Shows the loading window until the link has sent what an edit queued, looking every 100 ms at
  // most the given number of times.
  std::function<void(int)> wait_for_queue;
  // UpdateEqualizer: recomputes the curves an edit of the focused output touched and feeds the
  // curve control, with band `selected` (-1 none) current.
  std::function<void(int)> update_equalizer;
  // The tune the window shows was saved to or loaded from a file: it carries no unsaved mark.
  std::function<void()> mark_saved;
  // Says what the driver protection held at its limits since the last call, if anything.
  std::function<void()> tell_held;
  // The language's text for "${off}", which the edit boxes show and read back.
  static QString shown_off();
};

class Panel {
 public:
  explicit Panel(MainScreen& screen) : screen_(screen) {}
  virtual ~Panel() = default;
  Panel(const Panel&) = delete;
  Panel& operator=(const Panel&) = delete;

  // Loads and labels the rows of the area once the main layout is there.
  virtual void build() {}
  // Draws the whole area from the live profile.
  virtual void refresh() {}

  const std::vector<NotifyRoute>& notify_routes() const { return notify_routes_; }
  const std::vector<MenuRoute>& menu_routes() const { return menu_routes_; }

 protected:
  // A handler of the panel P for a route table.
  template <class P>
  NotifyHandler on(void (P::*handler)(const ui::Notification&)) {
    P* self = static_cast<P*>(this);
    return [self, handler](const ui::Notification& n) { (self->*handler)(n); };
  }
  template <class P>
  MenuHandler on(void (P::*handler)(const ui::MenuItemRecord&)) {
    P* self = static_cast<P*>(this);
    return [self, handler](const ui::MenuItemRecord& item) { (self->*handler)(item); };
  }

  ui::Window& window() const { return screen_.window; }
  EqualizerManager& manager() const { return screen_.manager; }
  DeviceLink& link() const { return screen_.link; }
  ui::Control control(const QString& name) const { return screen_.window.control(name); }
  ui::Control control(const QString& pattern, int index) const { return screen_.window.control(pattern, index); }

  MainScreen& screen_;
  std::vector<NotifyRoute> notify_routes_;
  std::vector<MenuRoute> menu_routes_;
};

}  // namespace rm::app
