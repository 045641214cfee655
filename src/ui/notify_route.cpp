/*
 * Hands a notification to the first row of a route table whose event and control pattern both
 * match.
 */
#include "ui/notify_route.h"

namespace rm::ui {

bool route_matches(const char* route, const QString& pattern, const QString& name) {
  const QLatin1String text(route);
  // Route "ch_*" takes the name "ch_mute_3": the star is chopped off and the rest is compared as a
  // name prefix.
  if (text.endsWith(QLatin1Char('*'))) return name.startsWith(text.chopped(1));
  return pattern == text;
}

bool route_notification(const std::vector<NotifyRoute>& routes, const Notification& n) {
  for (const NotifyRoute& route : routes) {
    if (n.event != QLatin1String(route.event) || !route_matches(route.pattern, n.pattern, n.name)) continue;
    if (route.handler) route.handler(n);
    return true;
  }
  return false;
}

}  // namespace rm::ui
