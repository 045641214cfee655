/*
 * Registers the four custom control classes with WidgetFactory under the names a layout uses, each
 * with a creator that builds the widget.
 */
#include "ui/controls/custom_controls.h"

#include "ui/controls/circle_progress.h"
#include "ui/controls/s_button.h"
#include "ui/controls/ui_equalizer.h"
#include "ui/controls/ui_equalizer_ac.h"
#include "ui/widget_factory.h"

namespace rm::ui {

namespace {

template <class T>
WidgetFactory::Creator creator_of() {
  // The new widget gets the parent, which owns it through Qt's object tree.
  return [](QWidget* parent) -> QWidget* { return new T(parent); };
}

}  // namespace

void register_custom_controls() {
  WidgetFactory::add(QStringLiteral("Curve"), creator_of<UIEqualizer>());
  WidgetFactory::add(QStringLiteral("CurveAc"), creator_of<UIEqualizerAc>());
  WidgetFactory::add(QStringLiteral("CircleProgress"), creator_of<CircleProgress>());
  WidgetFactory::add(QStringLiteral("SButton"), creator_of<CSButtonUI>());
}

}  // namespace rm::ui
