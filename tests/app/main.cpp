// One QApplication for the whole test program, on the offscreen platform so no display is needed,
// with Qt's test locations so that no real configuration file is touched.
#include <QApplication>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include "support/modal_guard.h"
#include "ui/controls/custom_controls.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QStandardPaths::setTestModeEnabled(true);
  QApplication app(argc, argv);
  rm::ui::register_custom_controls();
  ::testing::InitGoogleTest(&argc, argv);
  rm::test::FailUnscriptedModals();
  return RUN_ALL_TESTS();
}
