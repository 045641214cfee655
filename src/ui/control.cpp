/*
 * Every method reaches its widget through a QPointer, so a deleted control reads as null, and
 * dispatches by qobject_cast to the Qt widget type it handles; other types fall through to a
 * neutral result. State Qt lacks (selection of non-buttons, text colour, original style sheet,
 * item language keys) is kept in dynamic properties and item data. Setters that would emit Qt
 * signals block them with QSignalBlocker, so only user actions reach the window's handlers. Text
 * goes through the control_text helpers, which remember "${" keys.
 */
#include "ui/control.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QComboBox>
#include <QListWidget>
#include <QProgressBar>
#include <QSignalBlocker>
#include <QSpinBox>

#include "ui/control_text.h"
#include "ui/layout_loader.h"
#include "ui/layout_scaler.h"
#include "ui/text_manager.h"

namespace rm::ui {
namespace {

constexpr char kSelected[] = "selected";
constexpr char kTextColor[] = "rm_text_color";
constexpr char kBaseStyle[] = "rm_base_style";
// Must equal the role in control_text.cpp: keys stored here by add_item are read back there by
// retranslate_tree.
constexpr int kItemKeyRole = Qt::UserRole + 101;

// Colour as a style-sheet rule after the control's own style, so it wins over the application's
// style sheet and is kept when the palette is reset by a style change.
void apply_text_color(QWidget* w, uint32_t argb) {
  // The widget's own style sheet is captured only on the first colour change, so later calls
  // replace the colour rule instead of stacking rules.
  if (!w->property(kBaseStyle).isValid()) w->setProperty(kBaseStyle, w->styleSheet());
  QString base = w->property(kBaseStyle).toString();
  // A bare declaration list cannot be followed by a rule, so it is wrapped first: "font-weight:
  // bold" becomes "* { font-weight: bold }" and then gains " * { color: rgba(255, 0, 0, 255); }".
  if (!base.isEmpty() && !base.contains(QLatin1Char('{'))) base = QStringLiteral("* { %1 }").arg(base);
  const QColor c = QColor::fromRgba(argb);
  w->setStyleSheet(
      base +
      QStringLiteral(" * { color: rgba(%1, %2, %3, %4); }").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha()));
}

}  // namespace

QString Control::name() const { return widget_ ? widget_->objectName() : QString(); }

QString Control::text() const { return widget_ ? widget_text(widget_) : QString(); }

void Control::set_text(const QString& text) {
  if (widget_) set_widget_text(widget_, text);
}

QString Control::user_data() const { return widget_ ? widget_->property(kUserDataProperty).toString() : QString(); }

void Control::set_user_data(const QString& data) {
  if (widget_) widget_->setProperty(kUserDataProperty, data);
}

int Control::index() const {
  if (!widget_) return -1;
  // A row index set by the layout loader wins; otherwise user data "7" gives 7 and "abc" or empty
  // text gives -1.
  const QVariant row = widget_->property(kIndexProperty);
  if (row.isValid()) return row.toInt();
  bool ok = false;
  const int value = user_data().toInt(&ok);
  return ok ? value : -1;
}

bool Control::enabled() const { return widget_ && widget_->isEnabled(); }

void Control::set_enabled(bool on) {
  if (widget_) widget_->setEnabled(on);
}

bool Control::visible() const { return widget_ && !widget_->isHidden(); }

void Control::set_visible(bool on) {
  if (widget_) widget_->setVisible(on);
}

bool Control::selected() const {
  if (!widget_) return false;
  if (auto* button = qobject_cast<QAbstractButton*>(widget_)) return button->isChecked();
  return widget_->property(kSelected).toBool();
}

void Control::set_selected(bool on) {
  if (!widget_) return;
  if (auto* button = qobject_cast<QAbstractButton*>(widget_)) {
    // Blocking stops toggled and clicked from firing for a programmatic change.
    const QSignalBlocker block(button);
    // A plain push button is made checkable on first use so the checked state sticks.
    if (!button->isCheckable()) button->setCheckable(true);
    // An exclusive option cannot be cleared directly; lifting exclusivity for the call allows it.
    const bool exclusive = button->autoExclusive();
    if (!on && exclusive) button->setAutoExclusive(false);
    button->setChecked(on);
    if (!on && exclusive) button->setAutoExclusive(true);
    return;
  }
  widget_->setProperty(kSelected, on);
  widget_->update();
}

uint32_t Control::text_color() const { return widget_ ? widget_->property(kTextColor).toUInt() : 0; }

void Control::set_text_color(uint32_t argb) {
  if (!widget_) return;
  // The colour is stored apart from the style sheet so text_color() can return it without parsing
  // that sheet.
  widget_->setProperty(kTextColor, argb);
  apply_text_color(widget_, argb);
}

int Control::value() const {
  if (auto* slider = as<QAbstractSlider>()) return slider->value();
  if (auto* progress = as<QProgressBar>()) return progress->value();
  if (auto* spin = as<QSpinBox>()) return spin->value();
  return 0;
}

void Control::set_value(int value) {
  if (!widget_) return;
  const QSignalBlocker block(widget_.data());
  if (auto* slider = as<QAbstractSlider>()) slider->setValue(value);
  else if (auto* progress = as<QProgressBar>()) progress->setValue(value);
  else if (auto* spin = as<QSpinBox>()) spin->setValue(value);
  else widget_->setProperty("value", value);
  // Repaints widgets that draw from the property rather than from a Qt setter.
  widget_->update();
}

void Control::set_range(int minimum, int maximum) {
  if (!widget_) return;
  const QSignalBlocker block(widget_.data());
  // Widget types other than these three ignore the range.
  if (auto* slider = as<QAbstractSlider>()) slider->setRange(minimum, maximum);
  else if (auto* progress = as<QProgressBar>()) progress->setRange(minimum, maximum);
  else if (auto* spin = as<QSpinBox>()) spin->setRange(minimum, maximum);
}

void Control::clear_items() {
  const QSignalBlocker block(widget_.data());
  if (auto* combo = as<QComboBox>()) combo->clear();
  else if (auto* list = as<QListWidget>()) list->clear();
}

void Control::add_item(const QString& text) {
  const QSignalBlocker block(widget_.data());
  // Checked on the untranslated text: the shown item is translated, while the key goes into the
  // item's data so a language change can show it again.
  const bool key = text.startsWith(QLatin1String("${"));
  if (auto* combo = as<QComboBox>()) {
    combo->addItem(tr_key(text));
    // The item just appended is the last one, at count() - 1.
    if (key) combo->setItemData(combo->count() - 1, text, kItemKeyRole);
  } else if (auto* list = as<QListWidget>()) {
    // Passing the list as parent appends the item and gives the list ownership of it.
    auto* item = new QListWidgetItem(tr_key(text), list);
    if (key) item->setData(kItemKeyRole, text);
  }
}

int Control::count() const {
  if (auto* combo = as<QComboBox>()) return combo->count();
  if (auto* list = as<QListWidget>()) return list->count();
  return 0;
}

int Control::current() const {
  if (auto* combo = as<QComboBox>()) return combo->currentIndex();
  if (auto* list = as<QListWidget>()) return list->currentRow();
  // Qt also gives -1 when a combo or list has no current item.
  return -1;
}

void Control::set_current(int index) {
  // Blocking keeps currentIndexChanged and currentRowChanged from sending "itemselect".
  const QSignalBlocker block(widget_.data());
  if (auto* combo = as<QComboBox>()) combo->setCurrentIndex(index);
  else if (auto* list = as<QListWidget>()) list->setCurrentRow(index);
}

void Control::set_image(const QString& skin_path) {
  if (widget_) set_widget_image(widget_, skin_path);
}

void Control::set_focus() {
  if (widget_) widget_->setFocus(Qt::OtherFocusReason);
}

}  // namespace rm::ui
