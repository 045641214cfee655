#include "app/panels/panel.h"

namespace rm::app {

bool route_matches(const char* route, const QString& pattern, const QString& name) {
  const QLatin1String text(route);
  if (text.endsWith(QLatin1Char('*'))) return name.startsWith(text.chopped(1));
  return pattern == text;
}

}  // namespace rm::app
