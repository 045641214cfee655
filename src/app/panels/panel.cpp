#include "app/panels/panel.h"

#include "ui/text_manager.h"

namespace rm::app {

bool route_matches(const char* route, const QString& pattern, const QString& name) {
  const QLatin1String text(route);
  if (text.endsWith(QLatin1Char('*'))) return name.startsWith(text.chopped(1));
  return pattern == text;
}

QString MainScreen::shown_off() { return ui::TextManager::instance().translate(QStringLiteral("${off}")); }

}  // namespace rm::app
