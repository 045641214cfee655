/*
 * Maps language names, "lan" setting texts and menu item names by linear search of kLanguages, and
 * drives the shared TextManager instance. register_languages hands every language file to it.
 * select_configured_language selects from the stored setting. change_language selects a new
 * language and stores its setting.
 */
#include "app/language.h"

#include "app/app_config.h"
#include "base/log.h"
#include "ui/text_manager.h"

namespace rm::app {

void register_languages() {
  auto& texts = ui::TextManager::instance();
  for (const Language& language : kLanguages) texts.add_language(language.name, language.file);
}

QString language_for_setting(int setting) {
  for (const Language& language : kLanguages) {
    // The int is turned to text and compared with the setting string: 1 matches "1" and gives
    // "cn_zh", while -1 or 7 match nothing.
    if (QString::number(setting) == language.setting) return language.name;
  }
  return {};
}

QString setting_for_language(const QString& name) {
  for (const Language& language : kLanguages) {
    if (name == language.name) return language.setting;
  }
  return {};
}

QString select_configured_language() {
  QString name = language_for_setting(AppConfig::language_setting());
  // A value no language has falls back to English, the toolkit's own language, not to raw keys.
  if (name.isEmpty()) name = QStringLiteral("en");
  if (!ui::TextManager::instance().select(name)) return {};
  return name;
}

QString language_for_menu_item(const QString& item, const QString& current) {
  if (item == QLatin1String("option_item_language")) {
    // Only a current "en" toggles to "cn_zh"; any other current language, "ru" included, toggles
    // to "en".
    return current == QLatin1String("en") ? QStringLiteral("cn_zh") : QStringLiteral("en");
  }
  if (item == QLatin1String("option_item_language_en")) return QStringLiteral("en");
  if (item == QLatin1String("option_item_language_cn")) return QStringLiteral("cn_zh");
  if (item == QLatin1String("option_item_language_ru")) return QStringLiteral("ru");
  return {};
}

bool change_language(const QString& name) {
  auto& texts = ui::TextManager::instance();
  const QString setting = setting_for_language(name);
  // Both an unknown name and the already-current language return false before anything is logged,
  // selected or stored.
  if (setting.isEmpty() || texts.current() == name) return false;
  rm::logf("change language to %s - %s\n", name.toUtf8().constData(), setting.toUtf8().constData());
  if (!texts.select(name)) return false;
  // Stored only after select succeeded, so a file that fails to load leaves the old "lan" value in
  // the configuration.
  AppConfig::set_language_setting(setting);
  rm::logf("change language finish\n");
  return true;
}

}  // namespace rm::app
