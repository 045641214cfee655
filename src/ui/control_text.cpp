/*
 * Language keys live on the widgets themselves: a text or tool-tip key as a dynamic property, a
 * combo or list item key in that item's data. set_widget_text and adopt_layout_texts record keys,
 * and retranslate_tree walks a widget and all its descendants, showing each recorded key again
 * through tr_key. adopt_layout_texts must see a layout while its texts are still raw "${" strings,
 * since it reads keys from the shown text.
 */
#include "ui/control_text.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QWidget>

#include "ui/text_manager.h"

namespace rm::ui {
namespace {

constexpr char kTextKey[] = "rm_text_key";
constexpr char kToolTipKey[] = "rm_tooltip_key";
// Must equal the role in control.cpp, which stores keys for items added at run time.
constexpr int kItemKeyRole = Qt::UserRole + 101;

bool is_key(const QString& text) { return text.startsWith(QLatin1String("${")); }

void show_text(QWidget* w, const QString& text) {
  if (auto* label = qobject_cast<QLabel*>(w)) label->setText(text);
  else if (auto* button = qobject_cast<QAbstractButton*>(w)) button->setText(text);
  else if (auto* edit = qobject_cast<QLineEdit*>(w)) edit->setText(text);
  else if (auto* group = qobject_cast<QGroupBox*>(w)) group->setTitle(text);
  else if (auto* combo = qobject_cast<QComboBox*>(w)) {
    // A non-editable combo selects the item with that text; findText gives -1 when none matches,
    // which clears the selection.
    if (combo->isEditable()) combo->setEditText(text);
    else combo->setCurrentIndex(combo->findText(text));
  } else if (w->isWindow()) w->setWindowTitle(text);
}

QList<QWidget*> tree(QWidget* root) {
  QList<QWidget*> widgets = root->findChildren<QWidget*>();
  // The root goes first so a window's own title key is handled along with its children.
  widgets.prepend(root);
  return widgets;
}

void adopt_items(QWidget* w) {
  if (auto* combo = qobject_cast<QComboBox*>(w)) {
    for (int i = 0; i < combo->count(); ++i) {
      const QString text = combo->itemText(i);
      if (is_key(text)) combo->setItemData(i, text, kItemKeyRole);
    }
  } else if (auto* list = qobject_cast<QListWidget*>(w)) {
    for (int i = 0; i < list->count(); ++i) {
      QListWidgetItem* item = list->item(i);
      if (is_key(item->text())) item->setData(kItemKeyRole, item->text());
    }
  }
}

void translate_items(QWidget* w) {
  if (auto* combo = qobject_cast<QComboBox*>(w)) {
    for (int i = 0; i < combo->count(); ++i) {
      const QVariant key = combo->itemData(i, kItemKeyRole);
      if (key.isValid()) combo->setItemText(i, tr_key(key.toString()));
    }
  } else if (auto* list = qobject_cast<QListWidget*>(w)) {
    for (int i = 0; i < list->count(); ++i) {
      QListWidgetItem* item = list->item(i);
      const QVariant key = item->data(kItemKeyRole);
      if (key.isValid()) item->setText(tr_key(key.toString()));
    }
  }
}

QString raw_text(const QWidget* w) {
  if (auto* label = qobject_cast<const QLabel*>(w)) return label->text();
  if (auto* button = qobject_cast<const QAbstractButton*>(w)) return button->text();
  if (auto* edit = qobject_cast<const QLineEdit*>(w)) return edit->text();
  if (auto* group = qobject_cast<const QGroupBox*>(w)) return group->title();
  if (auto* combo = qobject_cast<const QComboBox*>(w)) return combo->currentText();
  if (w->isWindow()) return w->windowTitle();
  return {};
}

}  // namespace

void set_widget_text(QWidget* widget, const QString& text) {
  if (is_key(text)) widget->setProperty(kTextKey, text);
  else widget->setProperty(kTextKey, QVariant());
  show_text(widget, tr_key(text));
}

QString widget_text(const QWidget* widget) { return raw_text(widget); }

void adopt_layout_texts(QWidget* root) {
  for (QWidget* w : tree(root)) {
    // A combo's current text is one of its items; the items carry their own keys.
    const QString text = qobject_cast<QComboBox*>(w) ? QString() : raw_text(w);
    // A key already recorded by set_widget_text is kept rather than replaced by the shown text.
    if (is_key(text) && !w->property(kTextKey).isValid()) w->setProperty(kTextKey, text);
    if (is_key(w->toolTip())) w->setProperty(kToolTipKey, w->toolTip());
    adopt_items(w);
  }
  retranslate_tree(root);
}

void retranslate_tree(QWidget* root) {
  for (QWidget* w : tree(root)) {
    const QVariant key = w->property(kTextKey);
    // Widgets without a recorded key keep whatever text they show.
    if (key.isValid()) show_text(w, tr_key(key.toString()));
    const QVariant tip = w->property(kToolTipKey);
    if (tip.isValid()) w->setToolTip(tr_key(tip.toString()));
    translate_items(w);
  }
}

}  // namespace rm::ui
