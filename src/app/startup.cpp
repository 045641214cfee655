/*
 * Process-wide start-up helpers for number locale and the log's opening lines.
 */
#include "app/startup.h"

#include <QLocale>
#include <clocale>

#include "app/build_identity.h"
#include "base/log.h"
#include "base/version.h"

namespace rm::app {

void use_c_locale_for_numbers() {
  // Both the C library and Qt's default locale are switched, since each formats numbers on its
  // own.
  std::setlocale(LC_NUMERIC, "C");
  QLocale::setDefault(QLocale::c());
}

bool open_log_and_write_start_lines() {
  // No start lines are written when the log could not be opened.
  if (!rm::log_open()) return false;
  rm::logf("InitConsoleWindow OK!\n");
  rm::logf("MODEL_NAME: %s\n", kModelName);
  rm::logf("MODEL_ID: %d\n", kModelCode);
  rm::logf("VERSION: %s\n", rm::version_label());
  rm::logf("INNER_FW: %d, %d\n", kInnerFwMajor, kInnerFwMinor);
  return true;
}

}  // namespace rm::app
