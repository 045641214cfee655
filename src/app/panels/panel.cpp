/*
 * Gives the current language's text for the off marker that edit boxes show.
 */
#include "app/panels/panel.h"

#include "ui/text_manager.h"

namespace rm::app {

QString MainScreen::shown_off() { return ui::TextManager::instance().translate(QStringLiteral("${off}")); }

}  // namespace rm::app
