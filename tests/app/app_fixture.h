#pragma once
// Isolation for every application test: Qt's test configuration folder under a home of its own
// with no "pelvar.ini", a fresh temporary working directory (marker files, save.log) and a lock name of its own.
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "app/app_config.h"
#include "app/device_backend.h"
#include "base/clock.h"
#include "link/device_link.h"
#include "base/poster.h"
#include "sim/virtual_amplifier.h"
#include "ui/message_box.h"
#include "ui/text_manager.h"
#include "ui/window.h"

namespace rm::app::test {

// A virtual amplifier that is not plugged in: windows under test never reach a real amplifier that
// happens to be connected to the machine, and their silent connection attempt finds nothing.
inline std::unique_ptr<DeviceBackend> no_amplifier() {
  sim::AmpOptions options;
  options.plugged = false;
  return DeviceBackend::virtual_amplifier(steady_clock(), options);
}

// Prepares the amplifier on a link of its own before a window talks to it (scenes stored, versions
// set, ...). Call under ASSERT_NO_FATAL_FAILURE.
inline void seed_amplifier(sim::VirtualAmplifier& amp, Clock& clock, const std::function<void(DeviceLink&)>& seed) {
  CollectingPoster poster;
  DeviceLink link(amp, poster, clock);
  link.configure(LinkConfig{});
  ASSERT_TRUE(link.open().opened);
  seed(link);
  link.close(false);
}

class AppTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(work_.isValid());
    previous_dir_ = QDir::currentPath();
    QDir::setCurrent(work_.path());
    // Qt's test locations lie under the home folder; a home of its own keeps tests that run in
    // parallel away from each other's configuration file.
    previous_home_ = qgetenv("HOME");
    qputenv("HOME", work_.path().toUtf8());
    QFile::remove(AppConfig::path());
    static int counter = 0;
    lock_name_ = QStringLiteral("rm2260_app_test_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter);
    qputenv("RM2260_LOCK_NAME", lock_name_.toUtf8());
    ui::TextManager::instance().reset();
    ui::MessageBox::reset_hooks();
  }
  void TearDown() override {
    while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    ui::MessageBox::reset_hooks();
    ui::Window::set_modal_hook({});
    QFile::remove(AppConfig::path());
    qputenv("HOME", previous_home_);
    QDir::setCurrent(previous_dir_);
  }

  // Lets queued calls and posted messages run.
  static void settle() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }

  void write_lan(const char* value) { AppConfig::set_language_setting(QString::fromLatin1(value)); }

  QTemporaryDir work_;
  QString previous_dir_;
  QByteArray previous_home_;
  QString lock_name_;
};

}  // namespace rm::app::test
