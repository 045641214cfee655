#include "ui/layout_scaler.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLayout>
#include <QWidget>
#include <cmath>

#include "ui/display_scale.h"
#include "ui/image.h"

namespace rm::ui {
namespace {

constexpr char kGeometry[] = "rm_base_geometry";
constexpr char kMinimum[] = "rm_base_minimum";
constexpr char kMaximum[] = "rm_base_maximum";
constexpr char kFontPixels[] = "rm_base_font_px";
constexpr char kIconSize[] = "rm_base_icon";
constexpr char kMargins[] = "rm_base_margins";
constexpr char kSpacing[] = "rm_base_spacing";
constexpr char kImage[] = "rm_image";

int scale_limit(int value) { return value >= QWIDGETSIZE_MAX ? QWIDGETSIZE_MAX : scaled(value); }

// Fonts are sized in pixels at 96 DPI so that the desktop's own DPI setting never scales them twice.
int font_pixels(const QFont& font) {
  if (font.pixelSize() > 0) return font.pixelSize();
  return int(std::lround(font.pointSizeF() * 96.0 / 72.0));
}

// The widget's layout and every layout nested in it.
QList<QLayout*> layouts_of(QWidget* w) {
  QList<QLayout*> all;
  if (QLayout* layout = w->layout()) {
    all = layout->findChildren<QLayout*>();
    all.prepend(layout);
  }
  return all;
}

QList<QWidget*> tree(QWidget* root) {
  QList<QWidget*> widgets = root->findChildren<QWidget*>();
  widgets.prepend(root);
  return widgets;
}

void show_image(QWidget* w, const QString& path) {
  const QSize unscaled = w->property(kGeometry).toRect().size();
  const QPixmap pixmap = load_image(path, unscaled);
  if (auto* label = qobject_cast<QLabel*>(w)) label->setPixmap(pixmap);
  else if (auto* button = qobject_cast<QAbstractButton*>(w)) button->setIcon(QIcon(pixmap));
}

// The unscaled font size of a layout's root. A font the layout sets is unscaled; an inherited one
// (the application font, or the font of the window a row is loaded into) already follows the
// current scale, and recording it as it is would scale it a second time.
int root_font_pixels(const QWidget* root) {
  const int px = font_pixels(root->font());
  if (root->testAttribute(Qt::WA_SetFont)) return px;
  return std::max(1, int(std::lround(px / scale())));
}

}  // namespace

void set_widget_image(QWidget* widget, const QString& path) {
  remember_unscaled(widget);
  widget->setProperty(kImage, path);
  show_image(widget, path);
}

void remember_unscaled(QWidget* root) {
  for (QWidget* w : tree(root)) {
    if (w->property(kGeometry).isValid()) continue;
    w->setProperty(kGeometry, w->geometry());
    w->setProperty(kMinimum, w->minimumSize());
    w->setProperty(kMaximum, w->maximumSize());
    if (w == root) {
      w->setProperty(kFontPixels, root_font_pixels(w));
    } else if (w->testAttribute(Qt::WA_SetFont)) {
      w->setProperty(kFontPixels, font_pixels(w->font()));
    }
    if (auto* button = qobject_cast<QAbstractButton*>(w)) w->setProperty(kIconSize, button->iconSize());
    for (QLayout* l : layouts_of(w)) {
      if (l->property(kMargins).isValid()) continue;
      const QMargins m = l->contentsMargins();
      l->setProperty(kMargins, QRect(m.left(), m.top(), m.right(), m.bottom()));
      l->setProperty(kSpacing, l->spacing());
    }
  }
}

void apply_scale_to(QWidget* root) {
  remember_unscaled(root);
  for (QWidget* w : tree(root)) {
    const QRect g = w->property(kGeometry).toRect();
    const QSize minimum = w->property(kMinimum).toSize();
    const QSize maximum = w->property(kMaximum).toSize();
    w->setMinimumSize(scaled(minimum.width()), scaled(minimum.height()));
    w->setMaximumSize(scale_limit(maximum.width()), scale_limit(maximum.height()));
    if (w != root) w->setGeometry(scaled(g.x()), scaled(g.y()), scaled(g.width()), scaled(g.height()));
    else w->resize(scaled(g.width()), scaled(g.height()));
    const QVariant px = w->property(kFontPixels);
    if (px.isValid()) {
      // Under a style sheet a font set before the widget is polished is replaced by the one it had
      // when it was built; polished first, the scaled font stays.
      w->ensurePolished();
      QFont font = w->font();
      font.setPixelSize(std::max(1, scaled(px.toInt())));
      w->setFont(font);
    }
    if (auto* button = qobject_cast<QAbstractButton*>(w)) {
      const QSize icon = w->property(kIconSize).toSize();
      button->setIconSize(QSize(scaled(icon.width()), scaled(icon.height())));
    }
    const QString image = w->property(kImage).toString();
    if (!image.isEmpty()) show_image(w, image);
    for (QLayout* l : layouts_of(w)) {
      const QRect m = l->property(kMargins).toRect();
      l->setContentsMargins(scaled(m.x()), scaled(m.y()), scaled(m.width()), scaled(m.height()));
      const int spacing = l->property(kSpacing).toInt();
      if (spacing >= 0) l->setSpacing(scaled(spacing));
    }
  }
}

}  // namespace rm::ui
