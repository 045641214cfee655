#include "ui/app_setup.h"

#include <QGuiApplication>
#include <QLocale>
#include <QScreen>
#include <clocale>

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

}  // namespace rm::ui
