/*
 * Builds a QMenu tree from a parsed menu file, where each item is a QAction owned by the top QMenu
 * and tagged with its group text and user data. A triggered action posts a MenuItemRecord to the
 * owning window through deliver, which reads only the action, so it still works after the Menu
 * wrapper is gone. The Menu owns its QMenu until popup; after that the QMenu deletes itself on
 * close. A static pointer to the last shown QMenu lets the test hooks reach it without a Menu.
 */
#include "ui/menu.h"

#include <QAction>
#include <QCoreApplication>
#include <QFile>
#include <QMenu>
#include <QPointer>

#include "base/log.h"
#include "ui/image.h"
#include "ui/menu_file.h"
#include "ui/text_manager.h"
#include "ui/window.h"

namespace rm::ui {
namespace {

constexpr char kGroupText[] = "rm_group_text";
constexpr char kUserData[] = "rm_user_data";

// The QPointer goes null once the shown menu deletes itself after closing, so the test hooks then
// see no menu.
QPointer<QMenu>& last_shown_menu() {
  static QPointer<QMenu> menu;
  return menu;
}

QAction* find_action(QMenu* menu, const QString& item) {
  // An empty name gives null rather than matching some unnamed child.
  if (!menu || item.isEmpty()) return nullptr;
  // findChild searches recursively, and all item actions are children of the top menu, so items of
  // sub-menus are found too; with duplicate names only one of them is returned.
  return menu->findChild<QAction*>(item);
}

void deliver(const QPointer<Window>& owner, QAction* action);

}  // namespace

struct Menu::Private {
  QPointer<Window> owner;
  QPointer<QMenu> menu;
  QStringList names;
  QString user_data;
  bool loaded = false;
  bool shown = false;

  // group_text is the untranslated text of the enclosing group, not the tr_key result, so items
  // record the key as written in the file.
  void build(QMenu* into, const std::vector<MenuEntry>& entries, const QString& group_text) {
    for (const MenuEntry& entry : entries) {
      switch (entry.kind) {
        case MenuEntry::Kind::Separator: into->addSeparator(); break;
        case MenuEntry::Kind::Group: {
          QMenu* sub = into->addMenu(tr_key(entry.text));
          sub->setObjectName(entry.name);
          build(sub, entry.children, entry.text);
          break;
        }
        case MenuEntry::Kind::Item: {
          // Actions are children of the top menu so that one lookup finds items of every sub-menu.
          auto* action = new QAction(tr_key(entry.text), menu);
          action->setObjectName(entry.name);
          action->setCheckable(entry.checkable);
          action->setProperty(kGroupText, group_text);
          action->setProperty(kUserData, entry.user_data);
          // The lambda copies the owner QPointer and the raw action; the connection's context is
          // the top menu, so it ends when that menu is destroyed.
          QObject::connect(action, &QAction::triggered, menu, [owner = owner, action] { deliver(owner, action); });
          into->addAction(action);
          // Only items are listed; groups and separators are not.
          names.append(entry.name);
          break;
        }
      }
    }
  }
};

namespace {

// Runs after the Menu object may be gone (the shown pop-up outlives it): uses only the action.
void deliver(const QPointer<Window>& owner, QAction* action) {
  // With the owner window gone, the click is dropped.
  if (!owner) return;
  auto record = std::make_unique<MenuItemRecord>();
  record->name = action->objectName();
  record->group = action->property(kGroupText).toString();
  const QString own = action->property(kUserData).toString();
  // The item's own user data wins; otherwise the menu-wide value that set_user_data stored on the
  // action is used.
  record->user_data = own.isEmpty() ? action->property("rm_menu_user_data").toString() : own;
  logf("menu item %s\n", qPrintable(record->name));
  owner->post_to_self(PostedMessage{WindowSlot::Main, WM_MENU_ITEM, 0, std::move(record)});
}

}  // namespace

Menu::Menu(Window* owner, const QString& file) : d_(std::make_unique<Private>()) {
  d_->owner = owner;
  // Parented to the owner, so the QMenu is also destroyed with the window.
  d_->menu = new QMenu(owner);
  d_->menu->setAttribute(Qt::WA_DeleteOnClose);
  QFile in(skin_path(file));
  std::vector<MenuEntry> entries;
  // On failure the empty QMenu stays, loaded stays false, and every other call works on the empty
  // menu.
  if (!in.open(QIODevice::ReadOnly) || !parse_menu_file(in.readAll(), &entries)) {
    logf("menu %s not loaded\n", qPrintable(file));
    return;
  }
  d_->build(d_->menu, entries, QString());
  d_->loaded = true;
}

Menu::~Menu() {
  // A menu never shown is ours to delete; a shown one deletes itself when it closes.
  if (!d_->shown && d_->menu) delete d_->menu.data();
}

bool Menu::loaded() const { return d_->loaded; }

QStringList Menu::item_names() const { return d_->names; }

void Menu::set_user_data(const QString& data) {
  d_->user_data = data;
  if (!d_->menu) return;
  // Stored on each action because deliver cannot reach Private once the Menu is gone.
  for (QAction* action : d_->menu->findChildren<QAction*>()) action->setProperty("rm_menu_user_data", data);
}

void Menu::set_checked(const QString& item, bool on) {
  if (QAction* action = find_action(d_->menu, item)) {
    // Made checkable first, because QAction ignores setChecked on an action that is not checkable.
    action->setCheckable(true);
    action->setChecked(on);
  }
}

bool Menu::checked(const QString& item) const {
  QAction* action = find_action(d_->menu, item);
  return action && action->isChecked();
}

void Menu::set_enabled(const QString& item, bool on) {
  if (QAction* action = find_action(d_->menu, item)) action->setEnabled(on);
}

void Menu::set_visible(const QString& item, bool on) {
  if (QAction* action = find_action(d_->menu, item)) action->setVisible(on);
}

void Menu::set_icon(const QString& item, const QString& skin_path) {
  if (QAction* action = find_action(d_->menu, item)) {
    // 16x16 is the logical size before the display scale.
    action->setIcon(skin_path.isEmpty() ? QIcon() : QIcon(load_image(skin_path, QSize(16, 16))));
  }
}

void Menu::on_closed(std::function<void()> closed) {
  if (!d_->menu || !closed) return;
  // The lambda holds its own copy of the callback and is tied to the QMenu, so it fires even after
  // the Menu is destroyed; the queued call runs it from the event loop, not inside aboutToHide.
  QObject::connect(d_->menu, &QMenu::aboutToHide, d_->menu, [closed = std::move(closed)] {
    QMetaObject::invokeMethod(QCoreApplication::instance(), closed, Qt::QueuedConnection);
  });
}

void Menu::popup(const QPoint& global_pos) {
  if (!d_->menu) return;
  // From here on the destructor leaves the QMenu alone, and WA_DeleteOnClose frees it.
  d_->shown = true;
  last_shown_menu() = d_->menu;
  d_->menu->popup(global_pos);
}

void Menu::popup_below(QWidget* anchor) {
  if (!anchor) {
    // Without an anchor, the menu opens at the mouse cursor.
    popup(QCursor::pos());
    return;
  }
  // The anchor's bottom-left corner in global coordinates.
  popup(anchor->mapToGlobal(QPoint(0, anchor->height())));
}

bool Menu::trigger(const QString& item) {
  QAction* action = find_action(d_->menu, item);
  if (!action || !action->isEnabled()) return false;
  action->trigger();
  // Closed only if shown; an unshown menu stays owned by this object.
  if (d_->shown && d_->menu) d_->menu->close();
  return true;
}

bool Menu::trigger_last_shown(const QString& item) {
  // Null when no shown menu is still open; find_action then returns null.
  QMenu* menu = last_shown_menu();
  QAction* action = find_action(menu, item);
  if (!action || !action->isEnabled()) return false;
  action->trigger();
  menu->close();
  return true;
}

QStringList Menu::last_shown_items() {
  QStringList names;
  QMenu* menu = last_shown_menu();
  if (!menu) return names;
  for (QAction* action : menu->findChildren<QAction*>()) {
    // Separators and unnamed actions are left out.
    if (!action->objectName().isEmpty() && !action->isSeparator()) names.append(action->objectName());
  }
  return names;
}

void popup_menu(Window* owner, const QString& file, QWidget* anchor, const QString& user_data,
                std::function<void()> closed) {
  // A local Menu: popup marks it shown, so its destructor leaves the QMenu alive for the open
  // pop-up.
  Menu menu(owner, file);
  if (!user_data.isEmpty()) menu.set_user_data(user_data);
  menu.on_closed(std::move(closed));
  menu.popup_below(anchor);
}

}  // namespace rm::ui
