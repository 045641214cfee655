#pragma once
// The menu file format (see skin/README.md):
//   <menu>
//     <item name="option_item_about" text="${option_item_about}" userdata="" checkable="false"/>
//     <separator/>
//     <group name="option_item_language_group" text="${option_item_language}">
//       <item name="option_item_language_en" text="English"/>
//     </group>
//   </menu>
// Groups become sub-menus and may nest.
#include <QByteArray>
#include <QString>
#include <vector>

namespace rm::ui {

struct MenuEntry {
  enum class Kind { Item, Separator, Group };
  Kind kind = Kind::Item;
  QString name;
  QString text;
  QString user_data;
  bool checkable = false;
  std::vector<MenuEntry> children;  // groups only
};

// The top-level entries, or false on malformed XML / a root that is not <menu>.
bool parse_menu_file(const QByteArray& xml, std::vector<MenuEntry>* entries);

}  // namespace rm::ui
