#pragma once
// The program's languages: their names, language files and the "lan" setting that selects them.
#include <QString>

namespace rm::app {

struct Language {
  const char* name;     // toolkit language name
  const char* file;     // language file inside the skin
  const char* setting;  // value of "lan" in the configuration file
};

// English "0", Chinese "1", Russian "2".
inline constexpr Language kLanguages[] = {
    {"en", "lan/lan_en.xml", "0"},
    {"cn_zh", "lan/lan_cn.xml", "1"},
    {"ru", "lan/lan_ru.xml", "2"},
};

// Registers every language file with the text manager.
void register_languages();
// The language name for a "lan" value; empty for values no language has (they select nothing).
QString language_for_setting(int setting);
// The "lan" text of a language name; empty when unknown.
QString setting_for_language(const QString& name);
// Selects the language of the configuration's "lan" value; a value that names no language selects
// English. Returns the selected name, or empty when the language file could not be loaded.
QString select_configured_language();

// The language chosen by an option-menu item: "option_item_language" toggles between "en" and
// "cn_zh"; "option_item_language_en"/"_cn"/"_ru" name theirs. Empty for any other item.
QString language_for_menu_item(const QString& item, const QString& current);

// Switches to `name` unless it is already current: logs, selects it in the toolkit (which
// re-applies every window's texts) and writes its setting as "lan". Returns whether it changed.
bool change_language(const QString& name);

}  // namespace rm::app
