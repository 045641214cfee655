#pragma once
// A window routes the notifications of its controls through a table: each row names the control
// (or its row pattern), the toolkit event (ui/notifications.h) and the handler. Tables are data, so
// tests check them against the layouts: every control named exists, every event is one the
// toolkit sends, no two rows take the same notification, no row lacks its handler.
#include <QString>
#include <functional>
#include <vector>

#include "ui/window.h"

namespace rm::ui {

using NotifyHandler = std::function<void(const Notification&)>;

struct NotifyRoute {
  const char* pattern;    // control name, row pattern ("ch_mute_%d") or name prefix ending in '*'
  const char* event;      // toolkit notification (ui/notifications.h)
  NotifyHandler handler;  // empty: operation not built yet
  const char* operation;  // what serves it
};

// Whether a route's pattern takes a control: a prefix ending in '*' matches names, anything else
// is compared with the control's row pattern (its name outside rows).
bool route_matches(const char* route, const QString& pattern, const QString& name);

// Hands the notification to the first route that takes it. True when one did (even one without
// its handler).
bool route_notification(const std::vector<NotifyRoute>& routes, const Notification& n);

// A member function of window w as a route's handler.
template <class W>
NotifyHandler handler_of(W* w, void (W::*handler)()) {
  return [w, handler](const Notification&) { (w->*handler)(); };
}
template <class W>
NotifyHandler handler_of(W* w, void (W::*handler)(const Notification&)) {
  return [w, handler](const Notification& n) { (w->*handler)(n); };
}

}  // namespace rm::ui
