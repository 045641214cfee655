#pragma once
// Registry of widget creators for the custom class names a layout may use ("Curve", "CurveAc",
// "CircleProgress", "SButton"). The layout loader asks it first; a custom name nobody registered
// becomes a plain QWidget so that a layout still loads.
#include <QString>
#include <functional>

class QWidget;

namespace rm::ui {

class WidgetFactory {
 public:
  using Creator = std::function<QWidget*(QWidget* parent)>;

  // Registers (or replaces) the creator of a class name. UI thread only.
  static void add(const QString& className, Creator creator);
  static bool has(const QString& className);
  // The created widget, or nullptr when no creator is registered for the name.
  static QWidget* create(const QString& className, QWidget* parent);
};

}  // namespace rm::ui
