// Every flow that overwrites the amplifier behind the shared backup step obeys the step's answer
// when the backup cannot be written: the whole-configuration load stops; the firmware transfer,
// the factory reset and the calibration start stop on "no" and go on on "yes". A flow that stops
// leaves everything the amplifier holds as it was.
#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "app/device_backend.h"
#include "app/main_window.h"
#include "connected_window.h"
#include "dialogs/autocal/auto_cal_window.h"
#include "dialogs/upgrade/update_fw_window.h"
#include "model/sync/connection_controller.h"
#include "preset/preset_file.h"
#include "sim/amp_profile.h"
#include "sim/virtual_amplifier.h"
#include "support/eventually.h"
#include "support/settings_snapshot.h"
#include "ui/file_dialog.h"
#include "ui/menu.h"
#include "ui/message_box.h"
#include "ui/notifications.h"
#include "ui/text_manager.h"
#include "upgrade/image_builder.h"

namespace rm::app::test {
namespace {

class BackupCallers : public ConnectedWindowTest {
 protected:
  void SetUp() override {
    ConnectedWindowTest::SetUp();
    // The data folder is a file: no backup can be written.
    QFile blocker(QDir::current().filePath(QStringLiteral("not_a_folder")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    qputenv("XDG_DATA_HOME", blocker.fileName().toUtf8());

    sim::AmpOptions options = prompt_amplifier();
    options.departure_delay_ms = 4000;
    options.master_version = 1;
    options.slave_version = 28;
    MainWindowOptions window_options;
    window_options.dpi = 96;
    // Not the factory settings, so that a reset would show.
    ASSERT_NO_FATAL_FAILURE(open_connected_window(window_options, options, [](DeviceLink& link) {
      const int32_t reversed[] = {1};
      ASSERT_TRUE(link.Phase_Ctrl(0, 0, 0, 0, reversed, true));
    }));
  }
  void TearDown() override {
    ui::Window::set_modal_hook({});
    ui::FileDialog::reset_hooks();
    window_.reset();
    qunsetenv("XDG_DATA_HOME");
    ConnectedWindowTest::TearDown();
  }

  void menu_item(const char* name) {
    auto record = std::make_unique<ui::MenuItemRecord>();
    record->name = QLatin1String(name);
    window_->post_to_self(PostedMessage{WindowSlot::Main, ui::WM_MENU_ITEM, 0, std::move(record)});
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }
  static void click(ui::Window& w, const char* name) {
    w.send_notification(w.find(QLatin1String(name)), QLatin1String(ui::event::kClick));
  }
  // Waits until `boxes` message boxes have been answered and no worker runs.
  bool answered(int boxes) {
    return pump_until([&] { return ui::MessageBox::shown_count() >= boxes && !window_->controller().WorkerRunning(); });
  }

 public:
  // ---- The flows. Each scripts its questions, answers the backup's with `yes` and tells whether
  // the overwrite went on.

  bool whole_load(bool yes) {
    // A file whose slot 1 has a name the amplifier does not hold.
    const std::optional<std::string> name = window_->manager().SceneName(1);
    window_->manager().SetSceneName(1, "From the file");
    const QString file = QDir::current().filePath(QStringLiteral("whole.wpf"));
    EXPECT_TRUE(WriteWholeFile(WholeContentOf(window_->manager()), file.toStdString()).ok());
    window_->manager().SetSceneName(1, name.value_or(std::string()));
    ui::FileDialog::set_next_file(file);
    ui::MessageBox::set_next_answer(1);            // load the whole configuration?
    ui::MessageBox::set_next_answer(yes ? 1 : 0);  // the backup failed (a notice: it stops either way)
    menu_item("scene_item_load_whole");
    EXPECT_TRUE(answered(2));
    const std::string held = amp_->with_device([](sim::AmpDevice& d) {
      return std::string(reinterpret_cast<const char*>(d.name(1).data()), d.name(1).size());
    });
    return held.rfind("From the file", 0) == 0;
  }

  bool factory_reset(bool yes) {
    ui::MessageBox::set_next_answer(1);  // reset?
    ui::MessageBox::set_next_answer(yes ? 1 : 0);
    if (yes) ui::MessageBox::set_next_answer(1);  // the reboot notice
    menu_item("option_item_reset_default");
    EXPECT_TRUE(answered(yes ? 3 : 2));
    return amp_->with_device([](sim::AmpDevice& d) { return d.live() == sim::factory_profile(); });
  }

  bool firmware_transfer(bool yes) {
    const upgrade::test::Bytes image = upgrade::test::mcu_image(2000, {1, 28, 0, 0});
    const std::string path = QDir::current().filePath(QStringLiteral("RM-2260QPRO_MCU_UPG.bin")).toStdString();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    bool went_on = false;
    ui::Window::set_modal_hook([&](ui::Window& w) {
      auto* window = dynamic_cast<dialogs::CUpdateFwWnd*>(&w);
      if (!window) return 0;
      ui::FileDialog::set_next_file(QString::fromStdString(path));
      click(*window, "file_btn");
      ui::MessageBox::set_next_answer(yes ? 1 : 0);
      click(*window, "update_btn");
      EXPECT_TRUE(pump_until([&] { return ui::MessageBox::shown_count() >= 1; }));
      // A transfer that goes on starts at once; the step does not wait for its end.
      went_on = pump_until([&] {
                  return amp_->with_device([](sim::AmpDevice& d) {
                    return d.last_transfer().kind != sim::ImageKind::None;
                  }) || (!window->busy() && !yes);
                }) &&
                amp_->with_device([](sim::AmpDevice& d) { return d.last_transfer().kind != sim::ImageKind::None; });
      EXPECT_TRUE(pump_until([&] { return !window->busy(); }));
      if (!went_on) click(*window, "cancel_btn");
      return 0;
    });
    menu_item("option_item_firmware_upgrade");
    ui::Window::set_modal_hook({});
    return went_on;
  }

  bool calibration_start(bool yes) {
    bool went_on = false;
    ui::Window::set_modal_hook([&](ui::Window& w) {
      auto* calibration = dynamic_cast<dialogs::AutoCalWindow*>(&w);
      if (!calibration) return 0;
      ui::Control eq = calibration->control(QStringLiteral("irc_eq"));
      eq.set_selected(true);
      calibration->send_notification(eq.widget(), QStringLiteral("selectchanged"));
      ui::MessageBox::set_next_answer(yes ? 1 : 0);
      click(*calibration, "start_auto_cal");
      EXPECT_TRUE(pump_until([&] { return ui::MessageBox::shown_count() >= 1 && !calibration->busy(); }));
      went_on = calibration->running();
      if (went_on) {
        click(*calibration, "start_auto_cal");  // stop
        EXPECT_TRUE(pump_until([&] { return !calibration->running() && !calibration->busy(); }));
      }
      return 0;
    });
    window_->send_notification(window_->find(QStringLiteral("btn_irc")), QLatin1String(ui::event::kClick));
    ui::Window::set_modal_hook({});
    return went_on;
  }
};

struct Flow {
  const char* name;
  bool (BackupCallers::*run)(bool yes);
  bool asks;  // the user may go on without a backup
};

const Flow kFlows[] = {
    {"whole load", &BackupCallers::whole_load, false},
    {"firmware transfer", &BackupCallers::firmware_transfer, true},
    {"factory reset", &BackupCallers::factory_reset, true},
    {"calibration start", &BackupCallers::calibration_start, true},
};

class BackupCallersFlow : public BackupCallers, public ::testing::WithParamInterface<std::tuple<Flow, bool>> {};

TEST_P(BackupCallersFlow, FailedBackupDecides) {
  const auto& [flow, yes] = GetParam();
  rm::test::SettingsWatch watch(*amp_);
  const bool went_on = (this->*flow.run)(yes);
  EXPECT_EQ(went_on, flow.asks && yes);
  if (yes && flow.asks) return;
  // The last box was the backup step's.
  ASSERT_TRUE(ui::MessageBox::last_shown().has_value());
  EXPECT_EQ(ui::MessageBox::last_shown()->text,
            ui::tr_key(flow.asks ? QStringLiteral("${backup_failed_ask}") : QStringLiteral("${backup_failed}")));
  // The backup's read of every slot leaves the last one read selected; nothing was written.
  EXPECT_TRUE(watch.ChangedOnly({"scenes"})) << "the amplifier was overwritten without a backup";
}

INSTANTIATE_TEST_SUITE_P(Flows, BackupCallersFlow, ::testing::Combine(::testing::ValuesIn(kFlows), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<Flow, bool>>& info) {
                           std::string name;
                           for (const char* p = std::get<0>(info.param).name; *p; ++p)
                             if (*p != ' ') name += *p;
                           return name + (std::get<1>(info.param) ? "_Yes" : "_No");
                         });

}  // namespace
}  // namespace rm::app::test
