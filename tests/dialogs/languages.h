#pragma once
// The program's three language files, as the dialogs' texts are shown in them.
#include "ui/text_manager.h"

namespace rm::dialogs::test {

inline void use_language(const char* name) {
  ui::TextManager& texts = ui::TextManager::instance();
  texts.reset();
  texts.add_language("en", "lan/lan_en.xml");
  texts.add_language("cn_zh", "lan/lan_cn.xml");
  texts.add_language("ru", "lan/lan_ru.xml");
  texts.select(name);
}

}  // namespace rm::dialogs::test
