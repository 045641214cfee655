// Turns Qt's signals and events of the controls of a layout into the window's notifications.
#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSpinBox>

#include "ui/notifications.h"
#include "ui/window.h"

namespace rm::ui {
namespace {

// Marks a widget as already wired, so a second wire() over a root containing it adds no duplicate
// connections and no second event filter.
constexpr char kWired[] = "rm_wired";
// Set on a slider by any non-drag action. The next valueChanged then sends one "valuechanged" and
// clears the flag, so value changes with no preceding action stay silent.
constexpr char kSliderStepPending[] = "rm_slider_step";

const QString kClick = QLatin1String(event::kClick);
const QString kSelectChanged = QLatin1String(event::kSelectChanged);
const QString kValueChanged = QLatin1String(event::kValueChanged);
const QString kMoveValueChanged = QLatin1String(event::kMoveValueChanged);
const QString kUp = QLatin1String(event::kValueChangedUp);
const QString kDown = QLatin1String(event::kValueChangedDown);
const QString kLeft = QLatin1String(event::kValueChangedLeft);
const QString kRight = QLatin1String(event::kValueChangedRight);
const QString kReturn = QLatin1String(event::kReturn);
const QString kKillFocus = QLatin1String(event::kKillFocus);
const QString kSetFocus = QLatin1String(event::kSetFocus);
const QString kItemSelect = QLatin1String(event::kItemSelect);
const QString kWindowSize = QLatin1String(event::kWindowSize);

// Options and check boxes report their new state; every other button is a click. A layout can
// choose explicitly with the dynamic property notify="selectchanged" or notify="click".
bool reports_selection(const QAbstractButton* button) {
  // The explicit property wins over the button's type: notify="click" makes a check box send
  // clicks.
  const QString chosen = button->property("notify").toString();
  if (!chosen.isEmpty()) return chosen == kSelectChanged;
  return qobject_cast<const QCheckBox*>(button) || qobject_cast<const QRadioButton*>(button);
}

// "<edit>_up" / "<edit>_down": the step buttons beside an edit.
bool step_button_target(const QString& name, QString* edit, bool* up) {
  // chopped(3) removes "_up" and chopped(5) removes "_down": "gain_up" gives "gain" (up), and
  // "gain_down" gives "gain" (down).
  if (name.endsWith(QLatin1String("_up"))) {
    *edit = name.chopped(3);
    *up = true;
    return true;
  }
  if (name.endsWith(QLatin1String("_down"))) {
    *edit = name.chopped(5);
    *up = false;
    return true;
  }
  return false;
}

}  // namespace

void Window::wire(QWidget* root) {
  // findChildren searches recursively, so nested controls are included; the root is put first so
  // that it is wired too.
  QList<QWidget*> widgets = root->findChildren<QWidget*>();
  widgets.prepend(root);
  for (QWidget* w : widgets) {
    // Internal parts of composite widgets (a spin box's line edit, a combo's view) have no name.
    if (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_"))) continue;
    if (w->property(kWired).toBool()) continue;
    w->setProperty(kWired, true);
    // Only focusable controls get the window's filter, and eventFilter turns their events into
    // focus, key and size notifications.
    if (w->focusPolicy() != Qt::NoFocus) w->installEventFilter(this);

    if (auto* button = qobject_cast<QAbstractButton*>(w)) {
      connect(button, &QAbstractButton::clicked, this, [this, button] {
        QString edit_name;
        bool up = false;
        // A button named after a line edit plus "_up"/"_down" notifies as that edit's up/down
        // step. If no such edit exists anywhere in the window, it falls through to an ordinary
        // button notification.
        if (step_button_target(button->objectName(), &edit_name, &up)) {
          if (auto* edit = findChild<QLineEdit*>(edit_name)) {
            dispatch(edit, up ? kUp : kDown);
            return;
          }
        }
        dispatch(button, reports_selection(button) ? kSelectChanged : kClick);
      });
    } else if (auto* slider = qobject_cast<QAbstractSlider*>(w)) {
      // While dragged every value is "movevaluechanged"; the release and every key, wheel or page
      // step end with "valuechanged". Values set by the program send nothing.
      connect(slider, &QAbstractSlider::actionTriggered, this, [slider](int action) {
        // SliderMove is the drag action; single steps, page steps and moves to the minimum or
        // maximum mark the next value change as coming from the user.
        if (action != QAbstractSlider::SliderMove) slider->setProperty(kSliderStepPending, true);
      });
      connect(slider, &QAbstractSlider::valueChanged, this, [this, slider] {
        // While the handle is held down, each value goes out as "movevaluechanged"; sliderReleased
        // then sends the closing "valuechanged", even when the value ended where it started.
        if (slider->isSliderDown()) {
          dispatch(slider, kMoveValueChanged);
        } else if (slider->property(kSliderStepPending).toBool()) {
          slider->setProperty(kSliderStepPending, false);
          dispatch(slider, kValueChanged);
        }
      });
      connect(slider, &QAbstractSlider::sliderReleased, this, [this, slider] { dispatch(slider, kValueChanged); });
    } else if (auto* edit = qobject_cast<QLineEdit*>(w)) {
      connect(edit, &QLineEdit::returnPressed, this, [this, edit] { dispatch(edit, kReturn); });
    } else if (auto* spin = qobject_cast<QSpinBox*>(w)) {
      connect(spin, &QSpinBox::valueChanged, this, [this, spin] {
        // Only a spin box holding focus reports, so values set while focus is elsewhere send
        // nothing.
        if (spin->hasFocus()) dispatch(spin, kValueChanged);
      });
    } else if (auto* combo = qobject_cast<QComboBox*>(w)) {
      // activated is emitted only for a choice made by the user, not for setCurrentIndex.
      connect(combo, &QComboBox::activated, this, [this, combo] { dispatch(combo, kItemSelect); });
    } else if (auto* list = qobject_cast<QListWidget*>(w)) {
      connect(list, &QListWidget::itemClicked, this, [this, list] { dispatch(list, kItemSelect); });
    }
  }
}

bool Window::eventFilter(QObject* watched, QEvent* event) {
  auto* w = qobject_cast<QWidget*>(watched);
  // Events of the window itself, and of non-widget objects, pass through untouched.
  if (!w || w == this) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::FocusIn: dispatch(w, kSetFocus); break;
    case QEvent::FocusOut: dispatch(w, kKillFocus); break;
    case QEvent::Resize:
      if (w->property("rm_watch_size").toBool()) dispatch(w, kWindowSize);
      break;
    case QEvent::KeyPress: {
      auto* edit = qobject_cast<QLineEdit*>(w);
      if (!edit) break;
      const auto* key = static_cast<QKeyEvent*>(event);
      // With Ctrl, Alt or Shift held, the key is left to the edit's own handling (for example,
      // selecting text).
      if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier)) break;
      switch (key->key()) {
        // Returning true consumes the key, so the edit does not also handle it.
        case Qt::Key_Up: dispatch(edit, kUp); return true;
        case Qt::Key_Down: dispatch(edit, kDown); return true;
        // Left/Right move the cursor inside the text and leave the edit only at its ends.
        case Qt::Key_Left:
          // Left is taken from the edit only when the cursor cannot move further left: cursor at 0
          // and nothing selected. With "12" and the cursor after "1", Left just moves the cursor.
          if (edit->cursorPosition() == 0 && !edit->hasSelectedText()) {
            dispatch(edit, kLeft);
            return true;
          }
          break;
        case Qt::Key_Right:
          // cursorPosition equals the text length when the cursor is after the last character;
          // "12" needs position 2.
          if (edit->cursorPosition() == edit->text().size() && !edit->hasSelectedText()) {
            dispatch(edit, kRight);
            return true;
          }
          break;
        default: break;
      }
      break;
    }
    default: break;
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace rm::ui
