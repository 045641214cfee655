// One QApplication for the whole test program, on the offscreen platform so no display is needed.
#include <QApplication>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include "support/modal_guard.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QStandardPaths::setTestModeEnabled(true);
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  rm::test::FailUnscriptedModals();
  return RUN_ALL_TESTS();
}
