#pragma once
// Pop-up menus built from menu files under the skin ("xml/option_menu.xml", format in skin/README.md).
// A clicked item reaches the owning window as a posted WM_MENU_ITEM (1027) whose record is a
// MenuItemRecord with the item's name, the text of its group and the menu's user data.
#include <QPoint>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

#include "base/poster.h"

class QMenu;
class QWidget;

namespace rm::ui {

class Window;

// The toolkit's own message id, apart from the ids the device link posts.
inline constexpr uint32_t WM_MENU_ITEM = 1027;

struct MenuItemRecord final : Record {
  QString name;       // item name, e.g. "option_item_about"
  QString group;      // the group (sub-menu) text the item belongs to, e.g. "${language}"; empty at top level
  QString user_data;  // the item's own user data, or else the menu's (Menu::set_user_data)
};

class Menu {
 public:
  // Reads the menu file; an unreadable file gives an empty menu (loaded() is false).
  Menu(Window* owner, const QString& file);
  ~Menu();
  Menu(const Menu&) = delete;
  Menu& operator=(const Menu&) = delete;

  bool loaded() const;
  // Item names in file order, sub-menu items included.
  QStringList item_names() const;
  void set_user_data(const QString& data);
  void set_checked(const QString& item, bool on);  // makes the item checkable
  bool checked(const QString& item) const;
  void set_enabled(const QString& item, bool on);
  void set_visible(const QString& item, bool on);
  // Shows a skin image beside the item ("images/right.svg"); an empty path removes it.
  void set_icon(const QString& item, const QString& skin_path);

  // Called (posted, after the item's WM_MENU_ITEM is posted) when the shown pop-up closes, with or
  // without a pick: a control that opened the menu can then show its state again.
  void on_closed(std::function<void()> closed);
  // Shows the menu at a global position without blocking; the Menu may be destroyed afterwards
  // (the shown pop-up lives on until it closes).
  void popup(const QPoint& global_pos);
  // Convenience: shows the menu below the control `anchor` of the owner.
  void popup_below(QWidget* anchor);
  // Test hook: behaves as if the item had been clicked. False when there is no such enabled item.
  bool trigger(const QString& item);
  // Test hook: clicks `item` of the pop-up shown last (by any Menu) if it is still open.
  static bool trigger_last_shown(const QString& item);
  // Test hook: the item names of the pop-up shown last, empty when none is open.
  static QStringList last_shown_items();

 private:
  struct Private;
  std::unique_ptr<Private> d_;
};

// One-shot helper: builds the menu file's menu with `user_data` and shows it below `anchor`;
// `closed` as Menu::on_closed.
void popup_menu(Window* owner, const QString& file, QWidget* anchor, const QString& user_data = {},
                std::function<void()> closed = {});

}  // namespace rm::ui
