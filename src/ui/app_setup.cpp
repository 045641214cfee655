/*
 * Sets up the process: switches off Qt's high-DPI scaling through its environment variable, puts
 * Qt and the C library's number formatting in the C locale, and loads the skin style sheet.
 */
#include "ui/app_setup.h"

#include <QFile>
#include <QLocale>
#include <clocale>

#include "ui/display_scale.h"

namespace rm::ui {

void prepare_application() { qputenv("QT_ENABLE_HIGHDPI_SCALING", "0"); }

void use_c_locale() {
  QLocale::setDefault(QLocale::c());
  std::setlocale(LC_NUMERIC, "C");
}

void apply_skin_style_sheet() {
  QFile style(QStringLiteral(":/skin/style.qss"));
  if (style.open(QIODevice::ReadOnly)) set_application_style_sheet(QString::fromUtf8(style.readAll()));
}

}  // namespace rm::ui
