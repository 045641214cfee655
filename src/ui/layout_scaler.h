#pragma once
// Scales a loaded layout by the display scale. The unscaled geometry, size limits, fonts, layout
// margins and images are remembered on first use so that every later scale starts from them.
#include <QString>

class QWidget;

namespace rm::ui {

void remember_unscaled(QWidget* root);
void apply_scale_to(QWidget* root);
// Shows a skin image on a label or as a button's icon and keeps it for later re-scaling.
void set_widget_image(QWidget* widget, const QString& path);

}  // namespace rm::ui
