#include "ui/app_setup.h"

#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#include <QScreen>
#include <clocale>

#include "ui/display_scale.h"

namespace rm::ui {

void prepare_application() { qputenv("QT_ENABLE_HIGHDPI_SCALING", "0"); }

void use_c_locale() {
  QLocale::setDefault(QLocale::c());
  std::setlocale(LC_NUMERIC, "C");
}

void on_screen_change(QObject* context, std::function<void()> changed) {
  auto* app = qobject_cast<QGuiApplication*>(QGuiApplication::instance());
  if (!app) return;
  auto watch = [context, changed](QScreen* screen) {
    QObject::connect(screen, &QScreen::geometryChanged, context, [changed] { changed(); });
  };
  for (QScreen* screen : QGuiApplication::screens()) watch(screen);
  QObject::connect(app, &QGuiApplication::screenAdded, context, [watch, changed](QScreen* screen) {
    watch(screen);
    changed();
  });
  QObject::connect(app, &QGuiApplication::screenRemoved, context, [changed] { changed(); });
  QObject::connect(app, &QGuiApplication::primaryScreenChanged, context, [changed] { changed(); });
}

void apply_skin_style_sheet() {
  QFile style(QStringLiteral(":/skin/style.qss"));
  if (style.open(QIODevice::ReadOnly)) set_application_style_sheet(QString::fromUtf8(style.readAll()));
}

}  // namespace rm::ui
