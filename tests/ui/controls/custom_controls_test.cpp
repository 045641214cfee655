// Layouts name the custom controls by class name; the registration makes the loader build them.
#include <gtest/gtest.h>

#include <QWidget>
#include <memory>

#include "ui/controls/circle_progress.h"
#include "ui/controls/custom_controls.h"
#include "ui/controls/s_button.h"
#include "ui/controls/ui_equalizer.h"
#include "ui/controls/ui_equalizer_ac.h"
#include "ui/widget_factory.h"

namespace rm::ui {
namespace {

struct ClassCase {
  const char* class_name;
  const QMetaObject* meta;
};

TEST(CustomControls, EveryClassNameCreatesItsControl) {
  register_custom_controls();
  register_custom_controls();  // a second registration replaces, never breaks, the first
  const ClassCase cases[] = {
      {"Curve", &UIEqualizer::staticMetaObject},
      {"CurveAc", &UIEqualizerAc::staticMetaObject},
      {"CircleProgress", &CircleProgress::staticMetaObject},
      {"SButton", &CSButtonUI::staticMetaObject},
  };
  QWidget parent;
  for (const ClassCase& c : cases) {
    ASSERT_TRUE(WidgetFactory::has(c.class_name)) << c.class_name;
    QWidget* w = WidgetFactory::create(c.class_name, &parent);
    ASSERT_NE(w, nullptr) << c.class_name;
    EXPECT_EQ(w->metaObject(), c.meta) << c.class_name;
    EXPECT_EQ(w->parent(), &parent) << c.class_name;
  }
}

}  // namespace
}  // namespace rm::ui
