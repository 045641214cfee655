#pragma once
// A light handle on one named control of a window. Every operation on a handle whose control does
// not exist does nothing and reads as empty/false/-1, so routing code needs no null checks.
//
// Texts beginning with "${" are language keys: the key is kept with the control and the shown text
// is re-translated whenever the language changes.
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstdint>

namespace rm::ui {

class Control {
 public:
  Control() = default;
  explicit Control(QWidget* widget) : widget_(widget) {}

  bool exists() const { return !widget_.isNull(); }
  QWidget* widget() const { return widget_.data(); }
  template <class T>
  T* as() const {
    return qobject_cast<T*>(widget_.data());
  }
  QString name() const;

  // Shown text: label, button, edit, group box title, combo's current item, window title.
  QString text() const;
  void set_text(const QString& text);  // "${key}" is translated and remembered
  // User-data text ("userData" property in a layout); row controls carry their index here.
  QString user_data() const;
  void set_user_data(const QString& data);
  // The row index of a control loaded by Window::load_rows, or user_data() as a number, or -1.
  int index() const;

  bool enabled() const;
  void set_enabled(bool on);
  bool visible() const;  // the control's own visibility flag (true even while its window is hidden)
  void set_visible(bool on);
  // Checked state of buttons, options and check boxes ("selected" property for other controls).
  bool selected() const;
  void set_selected(bool on);  // never sends "selectchanged"
  // Text colour as 0xAARRGGBB; 0 when none was set.
  uint32_t text_color() const;
  void set_text_color(uint32_t argb);

  // Sliders, progress bars, spin boxes. set_value never sends "valuechanged".
  int value() const;
  void set_value(int value);
  void set_range(int minimum, int maximum);

  // Combo boxes and lists. Item texts may be "${key}". set_current never sends "itemselect".
  void clear_items();
  void add_item(const QString& text);
  int count() const;
  int current() const;
  void set_current(int index);

  // Shows a skin image ("images/on.svg") on a label or as a button icon, scaled with the display
  // scale; the control's own size decides the image size.
  void set_image(const QString& skin_path);

  void set_focus();

 private:
  QPointer<QWidget> widget_;
};

}  // namespace rm::ui
