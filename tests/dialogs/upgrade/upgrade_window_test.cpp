// The firmware upgrade windows on the virtual amplifier, driven by their named controls with
// generated images: the manual upgrade (MCU, then DSP), the force update from the version prompt
// through the MCU, the DSP and the factory reset, a failed step that only offers its retry, the
// window after a bootloader handshake, the backup before a transfer or a factory reset (skipped
// for a bootloader), a build without images; screenshots of both windows during a transfer in the
// three languages, checked for clipped texts.
#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "app/app_config.h"
#include "app/device_backend.h"
#include "app/main_window.h"
#include "app/connected_window.h"
#include "dialogs/upgrade/force_update_window.h"
#include "dialogs/upgrade/update_fw_window.h"
#include "link/device_link.h"
#include "model/edit/backup_preferences.h"
#include "model/sync/connection_controller.h"
#include "sim/amp_profile.h"
#include "sim/virtual_amplifier.h"
#include "support/eventually.h"
#include "support/log_capture.h"
#include "support/pausable_clock.h"
#include "ui/file_dialog.h"
#include "ui/menu.h"
#include "ui/message_box.h"
#include "ui/text_manager.h"
#include "upgrade/image_builder.h"
#include "upgrade/private_temp_dir.h"

namespace rm::app::test {
namespace {

using dialogs::CForceUpdateWnd;
using dialogs::CUpdateFwWnd;
using upgrade::test::Bytes;
using upgrade::test::dsp_image;
using upgrade::test::mcu_image;

QString tr(const char* key) { return ui::tr_key(QStringLiteral("${%1}").arg(QLatin1String(key))); }

// A language text with its "%d" placeholders filled in order.
QString tr_filled(const char* key, std::initializer_list<int> numbers) {
  QString text = tr(key);
  for (int n : numbers) text.replace(text.indexOf(QLatin1String("%d")), 2, QString::number(n));
  return text;
}

// Every label and button shows its whole text; a wrapping label has the height its text needs.
void ExpectNothingClipped(QWidget* root, const QString& where) {
  for (QWidget* w : root->findChildren<QWidget*>()) {
    if (!w->isVisibleTo(root)) continue;
    auto* label = qobject_cast<QLabel*>(w);
    auto* button = qobject_cast<QAbstractButton*>(w);
    const QString text = label ? label->text() : button ? button->text() : QString();
    if (text.isEmpty()) continue;
    if (label && label->wordWrap()) {
      EXPECT_LE(label->heightForWidth(label->width()), label->height())
          << where.toStdString() << ": " << w->objectName().toStdString() << " \"" << text.toStdString() << "\"";
      continue;
    }
    const int needed = QFontMetrics(w->font()).horizontalAdvance(text) + (button ? 8 : 0);
    EXPECT_LE(needed, w->width()) << where.toStdString() << ": " << w->objectName().toStdString() << " \""
                                  << text.toStdString() << "\"";
  }
}

void Screenshot(QWidget& w, const QString& name) {
  w.show();
  QCoreApplication::processEvents();
  ExpectNothingClipped(&w, name);
  const QString folder = qEnvironmentVariable("RM_SCREENSHOT_DIR");
  if (!folder.isEmpty()) w.grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

// The whole flows wait for restarts of the amplifier: more real time than a single request.
constexpr auto kFlowGuard = std::chrono::seconds(60);

class UpgradeWindowTest : public ConnectedWindowTest {
 protected:
  void TearDown() override {
    ui::Window::set_modal_hook({});
    ui::FileDialog::reset_hooks();
    ConnectedWindowTest::TearDown();
  }

  static sim::AmpOptions amp(uint8_t master, uint8_t slave) {
    sim::AmpOptions o = prompt_amplifier();
    // The link's idle thread moves the manual clock on; a long departure keeps the amplifier on
    // the bus until the acknowledgement that sends it away has been read (well within the
    // program's pause before it reopens the device).
    o.departure_delay_ms = 4000;
    o.master_version = master;
    o.slave_version = slave;
    o.bootloader_after_interrupted_transfer = true;
    return o;
  }

  // `seed` prepares the amplifier on a link of its own first. The window is not waited for.
  void open_window(const sim::AmpOptions& options, const char* language = "en",
                   const std::function<void(DeviceLink&)>& seed = nullptr) {
    ASSERT_NO_FATAL_FAILURE(plug_amplifier(options, seed));
    MainWindowOptions window_options;
    window_options.language = QLatin1String(language);
    window_options.dpi = 96;
    ASSERT_NO_FATAL_FAILURE(
        start_window(window_options, [this](CMainWnd& w) { w.firmware_source = [this] { return images_; }; }));
  }

  // A transfer runs longer than the fixture's bound.
  static bool pump_until(const std::function<bool()>& condition, std::chrono::milliseconds guard = kFlowGuard) {
    return ConnectedWindowTest::pump_until(condition, guard);
  }
  // Connected with no read running, and every reply the read posted applied.
  bool connected_and_idle() {
    const bool idle = pump_until([&] {
      return !window_->controller().WorkerRunning() && window_->connect_button_state() == ConnectButton::Connected;
    });
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    return idle;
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
  static QString tips(ui::Window& w) { return w.control(QStringLiteral("update_tips")).text(); }
  static bool enabled(ui::Window& w, const char* name) { return w.control(QLatin1String(name)).enabled(); }

  QString image_file(const QString& name, const Bytes& bytes) {
    const QString path = QDir(work_.path()).filePath(name);
    std::ofstream(path.toStdString(), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
  }

  sim::TransferRecord last_transfer() {
    return amp_->with_device([](sim::AmpDevice& d) { return d.last_transfer(); });
  }

  // Drives one manual transfer of `path` in an open manual window until the amplifier restarts and
  // the program reconnects (which closes the window). Progress must never go backwards.
  void manual_transfer(CUpdateFwWnd& w, const QString& path, const QString& screenshot = {}) {
    ui::FileDialog::set_next_file(path);
    click(w, "file_btn");
    EXPECT_EQ(w.path(), path);
    click(w, "update_btn");
    int last = 0;
    bool shot = screenshot.isEmpty();
    const bool finished = pump_until([&] {
      const int value = w.control(QStringLiteral("progress")).value();
      EXPECT_GE(value, last) << "progress went back";
      last = value;
      if (!shot && value >= 30) {
        Screenshot(w, screenshot);
        shot = true;
      }
      return tips(w) == tr("update_ok") || w.modal_result() == 1;
    });
    EXPECT_TRUE(finished) << tips(w).toStdString();
    EXPECT_EQ(last, 100);
    // The amplifier restarts; its return closes the window.
    EXPECT_TRUE(pump_until([&] { return w.modal_result() == 1; }));
  }

  std::optional<FirmwareImages> images_;
  rm::test::PausableClock pausable_clock_;  // for a test that stops time while a thread waits
};

QByteArray bytes(const Bytes& b) {
  return QByteArray(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size()));
}

// The path of the last "backup written to" line, empty when none.
std::string BackupPath(const std::string& log) {
  const std::string marker = "backup written to ";
  const size_t at = log.rfind(marker);
  if (at == std::string::npos) return {};
  const size_t from = at + marker.size();
  return log.substr(from, log.find('\n', from) - from);
}

// ---------------------------------------------------------------------------------- manual

class ManualUpgrade : public UpgradeWindowTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ManualUpgrade, McuThenDspReachTheAmplifierAfterABackup) {
  const QString language = QLatin1String(GetParam());
  // An old amplifier whose forced upgrade is switched off: the manual upgrade brings it up to date.
  QFile marker(QStringLiteral("noForceUpdate.ini"));
  ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
  marker.close();
  rm::test::LogCapture log;
  open_window(amp(1, 27), GetParam());
  ASSERT_TRUE(connected_and_idle());
  const Bytes mcu = mcu_image(20000, {1, 28, 0x11, 0x22});
  const Bytes dsp = dsp_image(30000);
  const QString mcu_path = image_file(QStringLiteral("RM-2260QPRO_MCU_UPG.bin"), mcu);
  const QString dsp_path = image_file(QStringLiteral("RM-2260QPRO_FLASH_UPG.bin"), dsp);

  for (const QString& path : {mcu_path, dsp_path}) {
    const bool is_mcu = path == mcu_path;
    SCOPED_TRACE(path.toStdString());
    ui::MessageBox::set_next_answer(1);  // where the backup is
    ui::MessageBox::set_next_answer(1);  // the version after the restart
    const int boxes_before = ui::MessageBox::shown_count();
    int opened = 0;
    ui::Window::set_modal_hook([&](ui::Window& w) {
      auto* window = dynamic_cast<CUpdateFwWnd*>(&w);
      if (!window) return 0;
      ++opened;
      manual_transfer(
          *window, path,
          QStringLiteral("update_fw_%1_%2").arg(is_mcu ? QLatin1String("mcu") : QLatin1String("dsp"), language));
      return window->modal_result();
    });
    menu_item("option_item_firmware_upgrade");
    EXPECT_EQ(opened, 1);
    ui::Window::set_modal_hook({});
    ASSERT_TRUE(connected_and_idle());
    const sim::TransferRecord record = last_transfer();
    EXPECT_EQ(record.kind, is_mcu ? sim::ImageKind::Mcu : sim::ImageKind::Flash);
    EXPECT_TRUE(record.complete && record.finished && !record.broken) << record.error;
    // The window went with the restart; the reconnection tells what the amplifier now reports (its
    // MCU firmware: the DSP image does not change the handshake's version).
    ASSERT_TRUE(pump_until([&] { return ui::MessageBox::shown_count() == boxes_before + 2; }));
    EXPECT_EQ(ui::MessageBox::last_shown()->text, tr_filled("update_done_version", {1, 28}));
  }
  // The new MCU firmware answers the handshake with the version its image carried.
  EXPECT_EQ(window_->manager().LiveProfile().masterVersion, 1);
  EXPECT_EQ(window_->manager().LiveProfile().slaveVersion, 28);
  EXPECT_EQ(last_transfer().head, (std::array<uint8_t, 4>{0x20, 0x26, 0x12, 0x13}));
  // A backup was written before each transfer was prepared.
  const std::string text = log.text();
  const size_t first_backup = text.find("backup written to");
  ASSERT_NE(first_backup, std::string::npos);
  EXPECT_LT(first_backup, text.find("before MCUUpgParsingFile"));
  EXPECT_LT(text.find("backup written to", text.find("before MCUUpgParsingFile")),
            text.find("before FlashUpgParsingFile"));
  EXPECT_TRUE(std::filesystem::exists(BackupPath(text)));
}

INSTANTIATE_TEST_SUITE_P(Languages, ManualUpgrade, ::testing::Values("en", "cn_zh", "ru"));

struct RefusedFile {
  const char* name;
  const char* file;
  Bytes bytes;
  const char* tips_key;
};

void PrintTo(const RefusedFile& c, std::ostream* os) { *os << c.file; }

class ManualRefusals : public UpgradeWindowTest, public ::testing::WithParamInterface<RefusedFile> {};

// A file the checks refuse says why at once: no backup is taken, nothing is shown or sent.
TEST_P(ManualRefusals, EndAtOnceWithTheirReasonWithoutABackupAndSendNothing) {
  const RefusedFile& c = GetParam();
  rm::test::LogCapture log;
  open_window(amp(1, 28));
  ASSERT_TRUE(connected_and_idle());
  const QString path = image_file(QLatin1String(c.file), c.bytes);
  const int boxes_before = ui::MessageBox::shown_count();
  ui::Window::set_modal_hook([&](ui::Window& w) {
    auto* window = dynamic_cast<CUpdateFwWnd*>(&w);
    if (!window) return 0;
    // An empty path asks for the file as soon as its edit gets the focus.
    ui::FileDialog::set_next_file(path);
    window->send_notification(window->find(QStringLiteral("file_path_edt")), QLatin1String(ui::event::kSetFocus));
    EXPECT_EQ(window->path(), path);
    click(*window, "update_btn");
    EXPECT_TRUE(pump_until([&] { return !window->busy() && enabled(*window, "update_btn"); }));
    EXPECT_EQ(tips(*window), tr(c.tips_key));
    for (const char* name : {"closebtn", "cancel_btn", "file_btn", "update_btn", "file_path_edt"})
      EXPECT_TRUE(enabled(*window, name)) << name;
    for (const char* language : {"en", "cn_zh", "ru"}) {
      ui::TextManager::instance().select(QLatin1String(language));
      window->apply_texts();
      Screenshot(*window, QStringLiteral("update_fw_%1_%2").arg(QLatin1String(c.name), QLatin1String(language)));
    }
    ui::TextManager::instance().select(QStringLiteral("en"));
    click(*window, "cancel_btn");
    return window->modal_result();
  });
  menu_item("option_item_firmware_upgrade");
  EXPECT_EQ(last_transfer().kind, sim::ImageKind::None);
  amp_->with_device([](sim::AmpDevice& d) { EXPECT_EQ(d.mode(), sim::AmpMode::Normal); });
  EXPECT_EQ(ui::MessageBox::shown_count(), boxes_before);
  EXPECT_EQ(log.text().find("backup written to"), std::string::npos);
  EXPECT_EQ(log.text().find("UpgradeStart"), std::string::npos);
  // Sending was never turned off.
  ASSERT_TRUE(connected_and_idle());
  EXPECT_TRUE(window_->link().cmd_enabled());
}

INSTANTIATE_TEST_SUITE_P(
    Files, ManualRefusals,
    ::testing::Values(
        RefusedFile{"DownloadTool", "DOWNLOAD.BAT", Bytes{'@', 'e', 'c', 'h', 'o'}, "update_download_tool"},
        RefusedFile{"UnknownName", "firmware.bin", mcu_image(64), "upgrade_refused_name"},
        RefusedFile{"OtherModel", "RM-2260QPRO_MCU_UPG.bin",
                    upgrade::build_single_image(upgrade::FW_ID_MCU, 0x5D, {}, Bytes(64, 1), {}),
                    "upgrade_refused_model"},
        RefusedFile{"DspImageUnderMcuName", "RM-2260QPRO_MCU_UPG.bin", dsp_image(64), "upgrade_refused_kind"},
        RefusedFile{"Damaged", "RM-2260QPRO_FLASH_UPG.bin",
                    [] {
                      Bytes b = dsp_image(64);
                      b[20] ^= 0x40;
                      return b;
                    }(),
                    "upgrade_refused_checksum"},
        RefusedFile{"TooShort", "RM-2260QPRO_MCU_UPG.bin", Bytes{1, 0x5E, 0, 0}, "upgrade_refused_size"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------- forced

class ForcedUpgrade : public UpgradeWindowTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(ForcedUpgrade, McuDspAndFactoryResetFromTheVersionPrompt) {
  const QString language = QLatin1String(GetParam());
  rm::test::LogCapture log;
  images_ = FirmwareImages{bytes(mcu_image(20000, {1, 28, 0, 0})), bytes(dsp_image(30000))};
  ui::MessageBox::set_next_answer(1);  // "${update_tips}"
  ui::MessageBox::set_next_answer(1);  // where the backup is
  QString question;
  std::filesystem::path folder;
  int result = -1;
  ui::Window::set_modal_hook([&](ui::Window& w) {
    auto* window = dynamic_cast<CForceUpdateWnd*>(&w);
    if (!window) return 0;
    question = ui::MessageBox::last_shown()->text;
    // The images were written into a folder of this user's alone.
    const std::filesystem::path mcu_file(window->control(QStringLiteral("mcu_file")).text().toStdString());
    folder = mcu_file.parent_path();
    EXPECT_EQ(mcu_file.filename(), "MCU_UPG.bin");
    EXPECT_EQ(std::filesystem::path(window->control(QStringLiteral("flash_file")).text().toStdString()).filename(),
              "FLASH_UPG.bin");
    EXPECT_EQ(std::filesystem::status(folder).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
    window->control(QStringLiteral("check_box_facotry")).set_selected(true);
    click(*window, "update_btn");
    for (const char* name : {"update_btn", "cancel_btn", "closebtn"}) EXPECT_FALSE(enabled(*window, name)) << name;
    int last_mcu = 0;
    int last_dsp = 0;
    bool shot = false;
    EXPECT_TRUE(pump_until([&] {
      const int mcu = window->control(QStringLiteral("mcu_progress")).value();
      const int dsp = window->control(QStringLiteral("flash_progress")).value();
      EXPECT_GE(mcu, last_mcu);
      EXPECT_GE(dsp, last_dsp);
      last_mcu = mcu;
      last_dsp = dsp;
      if (!shot && dsp >= 30) {
        Screenshot(*window, QStringLiteral("force_update_%1").arg(language));
        shot = true;
      }
      return window->done() || window->failed();
    })) << tips(*window).toStdString();
    EXPECT_FALSE(window->failed()) << tips(*window).toStdString();
    EXPECT_EQ(tips(*window), tr("update_finish"));
    EXPECT_EQ(last_mcu, 100);
    EXPECT_EQ(last_dsp, 100);
    EXPECT_TRUE(enabled(*window, "cancel_btn"));
    EXPECT_TRUE(enabled(*window, "closebtn"));
    Screenshot(*window, QStringLiteral("force_update_done_%1").arg(language));
    click(*window, "closebtn");
    result = window->modal_result();
    return result;
  });
  open_window(amp(1, 27), GetParam(), [](DeviceLink& link) {
    const int32_t reversed[] = {1};
    ASSERT_TRUE(link.Phase_Ctrl(0, 0, 0, 0, reversed, true));
  });
  ASSERT_TRUE(pump_until([&] { return result != -1; }));
  EXPECT_EQ(result, 1);
  // The prompt names both versions.
  EXPECT_EQ(question, tr_filled("update_tips", {1, 27, 1, 28}));
  // The program reads the amplifier again: new firmware, factory settings; the images are gone.
  ASSERT_TRUE(connected_and_idle());
  EXPECT_EQ(window_->manager().LiveProfile().slaveVersion, 28);
  EXPECT_EQ(window_->manager().LiveProfile().outputs.at(0)->phase, 0);
  amp_->with_device([](sim::AmpDevice& d) {
    EXPECT_EQ(d.live(), sim::factory_profile());
    EXPECT_EQ(d.last_transfer().kind, sim::ImageKind::Flash);
    EXPECT_TRUE(d.last_transfer().complete);
  });
  EXPECT_FALSE(std::filesystem::exists(folder));
  // One backup, before the first transfer; the reset came after both transfers.
  const std::string text = log.text();
  EXPECT_LT(text.find("backup written to"), text.find("before MCUUpgParsingFile"));
  EXPECT_LT(text.find("before FlashUpgParsingFile"), text.find("Factory default thread start!"));
  EXPECT_TRUE(std::filesystem::exists(BackupPath(text)));
}

INSTANTIATE_TEST_SUITE_P(Languages, ForcedUpgrade, ::testing::Values("en", "cn_zh", "ru"));

TEST_F(UpgradeWindowTest, FailedStepOffersOnlyItsRetryAndTheWindowCloses) {
  images_ = FirmwareImages{bytes(mcu_image(20000, {1, 28, 0, 0})), bytes(dsp_image(3000))};
  ui::MessageBox::set_next_answer(1);  // "${update_tips}"
  ui::MessageBox::set_next_answer(1);  // where the backup is
  int result = -1;
  ui::Window::set_modal_hook([&](ui::Window& w) {
    auto* window = dynamic_cast<CForceUpdateWnd*>(&w);
    if (!window) return 0;
    sim::FaultPlan lost_ack;
    lost_ack.drop_reply = sim::CommandMatch{CMD_MCU, 0x03, 9};
    amp_->set_faults(lost_ack);
    click(*window, "update_btn");
    EXPECT_TRUE(pump_until([&] { return window->failed(); }));
    // The MCU step failed: it stays the step, nothing moved on to the DSP image, and the window offers
    // the retry and can be closed.
    EXPECT_EQ(tips(*window), tr("update_fail"));
    EXPECT_EQ(window->step(), 1);
    EXPECT_EQ(window->control(QStringLiteral("update_btn")).text(), tr("lbl_retry"));
    for (const char* name : {"update_btn", "cancel_btn", "closebtn"}) EXPECT_TRUE(enabled(*window, name)) << name;
    EXPECT_EQ(window->control(QStringLiteral("flash_progress")).value(), 0);
    EXPECT_NE(last_transfer().kind, sim::ImageKind::Flash);
    EXPECT_FALSE(pump_until([&] { return window->step() != 1 || window->busy(); }, std::chrono::milliseconds(300)));
    for (const char* language : {"en", "cn_zh", "ru"}) {
      ui::TextManager::instance().select(QLatin1String(language));
      window->apply_texts();
      Screenshot(*window, QStringLiteral("force_update_failed_%1").arg(QLatin1String(language)));
    }
    ui::TextManager::instance().select(QStringLiteral("en"));

    // The retry sends the MCU image again; only then does the sequence go on.
    amp_->set_faults(sim::FaultPlan{});
    click(*window, "update_btn");
    EXPECT_TRUE(pump_until([&] { return window->step() == 2 || window->failed(); }));
    const sim::TransferRecord mcu = last_transfer();
    EXPECT_EQ(mcu.kind, sim::ImageKind::Mcu);
    EXPECT_TRUE(mcu.complete && !mcu.broken) << mcu.error;
    EXPECT_TRUE(pump_until([&] { return window->done() || window->failed(); }));
    EXPECT_FALSE(window->failed()) << tips(*window).toStdString();
    click(*window, "cancel_btn");
    result = window->modal_result();
    return result;
  });
  open_window(amp(1, 27));
  ASSERT_TRUE(pump_until([&] { return result != -1; }));
  EXPECT_EQ(result, 1);
  ASSERT_TRUE(connected_and_idle());
  EXPECT_EQ(last_transfer().kind, sim::ImageKind::Flash);
}

// Unplugged in the middle of the MCU image, the amplifier comes back in its bootloader. Its return
// must not move the sequence on to the DSP image: the MCU step waits for its retry, which then
// completes the whole sequence.
TEST_F(UpgradeWindowTest, ReturnAfterAnUnplugWaitsForTheRetryOfItsStep) {
  images_ = FirmwareImages{bytes(mcu_image(20000, {1, 28, 0, 0})), bytes(dsp_image(3000))};
  ui::MessageBox::set_next_answer(1);  // "${update_tips}"
  ui::MessageBox::set_next_answer(1);  // where the backup is
  int result = -1;
  ui::Window::set_modal_hook([&](ui::Window& w) {
    auto* window = dynamic_cast<CForceUpdateWnd*>(&w);
    if (!window) return 0;
    sim::FaultPlan unplug;
    unplug.unplug_after_pieces = 40;
    amp_->set_faults(unplug);
    click(*window, "update_btn");
    EXPECT_TRUE(pump_until([&] { return window->failed(); }));
    EXPECT_EQ(tips(*window), tr("update_fail"));
    amp_->set_faults(sim::FaultPlan{});
    amp_->plug_in();
    EXPECT_TRUE(pump_until([&] { return window_->connect_button_state() == ConnectButton::Connected; }));
    amp_->with_device([](sim::AmpDevice& d) { EXPECT_EQ(d.mode(), sim::AmpMode::Upgrade); });
    EXPECT_FALSE(pump_until([&] { return window->step() != 1 || !window->failed(); }, std::chrono::milliseconds(300)));
    EXPECT_NE(last_transfer().kind, sim::ImageKind::Flash);

    click(*window, "update_btn");
    EXPECT_TRUE(pump_until([&] { return window->done() || window->failed(); }));
    EXPECT_FALSE(window->failed()) << tips(*window).toStdString();
    click(*window, "closebtn");
    result = window->modal_result();
    return result;
  });
  open_window(amp(1, 27));
  ASSERT_TRUE(pump_until([&] { return result != -1; }));
  EXPECT_EQ(result, 1);
  ASSERT_TRUE(connected_and_idle());
  EXPECT_EQ(window_->manager().LiveProfile().slaveVersion, 28);
  const sim::TransferRecord dsp = last_transfer();
  EXPECT_EQ(dsp.kind, sim::ImageKind::Flash);
  EXPECT_TRUE(dsp.complete && !dsp.broken) << dsp.error;
}

TEST_F(UpgradeWindowTest, FailedStepCanBeClosedAndTheAmplifierIsReadAgain) {
  images_ = FirmwareImages{bytes(mcu_image(20000, {1, 28, 0, 0})), bytes(dsp_image(3000))};
  ui::MessageBox::set_next_answer(1);  // "${update_tips}"
  ui::MessageBox::set_next_answer(1);  // where the backup is
  ui::MessageBox::set_next_answer(1);  // the bootloader's abnormal handshake after the window
  int result = -1;
  int manual = 0;
  ui::Window::set_modal_hook([&](ui::Window& w) {
    if (dynamic_cast<CUpdateFwWnd*>(&w)) {
      ++manual;
      return 0;
    }
    auto* window = dynamic_cast<CForceUpdateWnd*>(&w);
    if (!window) return 0;
    sim::FaultPlan refuse;
    refuse.refuse_upgrade_start = true;
    amp_->set_faults(refuse);
    click(*window, "update_btn");
    EXPECT_TRUE(pump_until([&] { return window->failed(); }));
    EXPECT_EQ(tips(*window), tr("load_fw_fail"));
    EXPECT_TRUE(enabled(*window, "closebtn"));
    click(*window, "closebtn");
    result = window->modal_result();
    return result;
  });
  open_window(amp(1, 27));
  ASSERT_TRUE(pump_until([&] { return result != -1; }));
  EXPECT_EQ(result, 0);
  // The refused start left the amplifier waiting in upgrade mode: the read that follows the window
  // finds its bootloader and opens the manual window, the way forward.
  EXPECT_TRUE(pump_until([&] { return manual == 1; }));
  EXPECT_EQ(ui::MessageBox::last_shown()->text, tr("device_status_unnormal"));
}

// The amplifier replugged while the window waits for the user: the connection is handed to the
// window, so after it the program reads the amplifier itself and sends commands again.
TEST_F(UpgradeWindowTest, ReplugBeforeAnyStepIsReadAfterTheWindow) {
  images_ = FirmwareImages{bytes(mcu_image(64)), bytes(dsp_image(64))};
  ui::MessageBox::set_next_answer(1);  // "${update_tips}"
  int result = -1;
  ui::Window::set_modal_hook([&](ui::Window& w) {
    auto* window = dynamic_cast<CForceUpdateWnd*>(&w);
    if (!window) return 0;
    amp_->plug_out();
    EXPECT_TRUE(pump_until([&] { return window_->connect_button_state() == ConnectButton::Disconnected; }));
    amp_->plug_in();
    EXPECT_TRUE(pump_until([&] { return window_->connect_button_state() == ConnectButton::Connected; }));
    EXPECT_EQ(window->step(), 0);
    EXPECT_FALSE(window_->link().cmd_enabled());
    click(*window, "cancel_btn");
    result = window->modal_result();
    return result;
  });
  open_window(amp(1, 27));
  ASSERT_TRUE(pump_until([&] { return result != -1; }));
  EXPECT_EQ(result, 0);
  ui::MessageBox::set_next_answer(0);  // the version prompt again, after the new read: not now
  ASSERT_TRUE(connected_and_idle());
  EXPECT_TRUE(window_->link().cmd_enabled());
  EXPECT_EQ(last_transfer().kind, sim::ImageKind::None);
}

// The amplifier leaves and comes back while a transfer thread is still running but the link no
// longer counts as upgrading (here: the thread's first handshake, whose reply never comes, held
// there by a clock the test stops). The plug events wait for the thread; then they close the window
// and connect again, as they do after a transfer.
TEST_F(UpgradeWindowTest, ReplugWhileATransferThreadEndsIsActedOnWhenItHasEnded) {
  rm::test::LogCapture log;
  AppConfigStore store;
  SetBackupBeforeChanges(store, false);  // the thread's handshake is the next one
  ASSERT_NO_FATAL_FAILURE(plug_amplifier(amp(1, 28), nullptr, &pausable_clock_));
  MainWindowOptions options;
  options.dpi = 96;
  ASSERT_NO_FATAL_FAILURE(start_window(options));
  ASSERT_TRUE(connected_and_idle());
  const QString path = image_file(QStringLiteral("RM-2260QPRO_MCU_UPG.bin"), mcu_image(64, {1, 29, 0, 0}));
  int result = -1;
  ui::Window::set_modal_hook([&](ui::Window& w) {
    auto* window = dynamic_cast<CUpdateFwWnd*>(&w);
    if (!window) return 0;
    sim::FaultPlan plan;
    plan.drop_reply = sim::CommandMatch{CMD_MCU, MCU_HANDSHAKE, 0, 1};
    amp_->set_faults(plan);
    const size_t commands = amp_->commands_received();
    pausable_clock_.hold();
    ui::FileDialog::set_next_file(path);
    click(*window, "file_btn");
    click(*window, "update_btn");
    EXPECT_TRUE(pump_until([&] { return amp_->commands_received() > commands; }));  // the handshake
    EXPECT_TRUE(window->transferring());
    amp_->plug_out();
    amp_->plug_in();
    settle();
    EXPECT_EQ(window_->connect_button_state(), ConnectButton::Connected);
    EXPECT_NE(window->modal_result(), 1) << "closed under the running thread";
    pausable_clock_.release();
    EXPECT_TRUE(pump_until([&] { return window->modal_result() == 1; }));
    result = window->modal_result();
    return result;
  });
  menu_item("option_item_firmware_upgrade");
  ui::Window::set_modal_hook({});
  EXPECT_EQ(result, 1);
  EXPECT_TRUE(connected_and_idle());
  EXPECT_EQ(rm::test::count_of(log.text(), "while a transfer thread ends: acted on when it has"), 2u);
}

// ---------------------------------------------------------------------------------- bootloader

TEST_F(UpgradeWindowTest, BootloaderHandshakeOpensTheManualWindowWhichSkipsTheBackup) {
  rm::test::LogCapture log;
  ui::MessageBox::set_next_answer(1);  // "${device_status_unnormal}"
  ui::MessageBox::set_next_answer(1);  // no backup from a bootloader
  ui::MessageBox::set_next_answer(1);  // the version after the restart
  int opened = 0;
  QString skipped;
  const QString mcu_path = image_file(QStringLiteral("RM-2260QPRO_MCU_UPG.bin"), mcu_image(4000, {1, 28, 0, 0}));
  ui::Window::set_modal_hook([&](ui::Window& w) {
    auto* window = dynamic_cast<CUpdateFwWnd*>(&w);
    if (!window) return 0;
    ++opened;
    // Before anything: the connect button waits, the notice was shown, the path is empty.
    EXPECT_EQ(ui::MessageBox::last_shown()->text, tr("device_status_unnormal"));
    EXPECT_TRUE(window->path().isEmpty());
    manual_transfer(*window, mcu_path);
    return window->modal_result();
  });
  // The amplifier is in its bootloader before the program starts.
  open_window(amp(1, 27), "en", [&](DeviceLink& link) {
    ASSERT_TRUE(link.MCU_Enter_Upg_Mode());
    clock_.advance(10000);
    ASSERT_TRUE(clock_.wait_for([&] { return amp_->present(); }, 20000, 100));
  });
  ASSERT_TRUE(pump_until([&] { return opened == 1 && window_->connect_button_state() == ConnectButton::Connected; }));
  ASSERT_TRUE(connected_and_idle());
  EXPECT_EQ(window_->manager().LiveProfile().slaveVersion, 28);
  EXPECT_TRUE(pump_until([&] {
    return ui::MessageBox::last_shown()->text == tr_filled("update_done_version", {1, 28});
  }));
  const std::string text = log.text();
  EXPECT_NE(text.find("backup skipped: the amplifier answers from its bootloader"), std::string::npos);
  EXPECT_EQ(text.find("backup written to"), std::string::npos);
}

// ---------------------------------------------------------------------------------- factory reset, no images

TEST_F(UpgradeWindowTest, FactoryResetMenuItemTakesTheBackupFirst) {
  rm::test::LogCapture log;
  open_window(amp(1, 28), "en", [](DeviceLink& link) {
    const int32_t reversed[] = {1};
    ASSERT_TRUE(link.Phase_Ctrl(0, 0, 0, 0, reversed, true));
  });
  ASSERT_TRUE(connected_and_idle());
  for (int i = 0; i < 3; ++i) ui::MessageBox::set_next_answer(1);  // the question, the backup, the reboot notice
  menu_item("option_item_reset_default");
  // The log is read once, at the end (reading it closes it).
  ASSERT_TRUE(pump_until([&] {
    bool reset = false;
    amp_->with_device([&](sim::AmpDevice& d) { reset = d.live() == sim::factory_profile(); });
    return reset && !window_->controller().WorkerRunning();
  }));
  const std::string text = log.text();
  EXPECT_LT(text.find("backup written to"), text.find("Factory default thread start!"));
  EXPECT_TRUE(std::filesystem::exists(BackupPath(text)));
}

TEST_F(UpgradeWindowTest, BuildWithoutImagesExplainsAndOpensTheManualWindow) {
  images_.reset();
  ui::MessageBox::set_next_answer(1);  // "${update_tips}"
  ui::MessageBox::set_next_answer(1);  // no firmware in this build
  int manual = 0;
  int forced = 0;
  ui::Window::set_modal_hook([&](ui::Window& w) {
    if (dynamic_cast<CForceUpdateWnd*>(&w)) ++forced;
    if (auto* window = dynamic_cast<CUpdateFwWnd*>(&w)) {
      ++manual;
      EXPECT_EQ(ui::MessageBox::last_shown()->text, tr("update_no_embedded"));
      EXPECT_TRUE(window->path().isEmpty());
    }
    return 0;
  });
  open_window(amp(1, 27));
  ASSERT_TRUE(pump_until([&] { return manual == 1; }));
  EXPECT_EQ(forced, 0);
  EXPECT_EQ(last_transfer().kind, sim::ImageKind::None);
}

// An image that cannot be written out stops the force update before any window, with the number
// of the write-out: the MCU image's own, the DSP image's plus 6.
struct PrepareCase {
  const char* name;
  bool mcu_empty;
  int code;
};

void PrintTo(const PrepareCase& c, std::ostream* os) { *os << c.name; }

class PrepareErrors : public UpgradeWindowTest, public ::testing::WithParamInterface<PrepareCase> {};

TEST_P(PrepareErrors, StopTheForceUpdateWithTheirNumber) {
  const PrepareCase& c = GetParam();
  images_ = FirmwareImages{c.mcu_empty ? QByteArray() : bytes(mcu_image(64)),
                           c.mcu_empty ? bytes(dsp_image(64)) : QByteArray()};
  ui::MessageBox::set_next_answer(1);  // "${update_tips}"
  ui::MessageBox::set_next_answer(1);  // the error
  int windows = 0;
  ui::Window::set_modal_hook([&](ui::Window& w) {
    if (dynamic_cast<CForceUpdateWnd*>(&w) || dynamic_cast<CUpdateFwWnd*>(&w)) ++windows;
    return 0;
  });
  open_window(amp(1, 27));
  ASSERT_TRUE(pump_until([&] { return ui::MessageBox::shown_count() == 2; }));
  EXPECT_EQ(ui::MessageBox::last_shown()->text, QStringLiteral("File prepare error. error code %1").arg(c.code));
  EXPECT_EQ(windows, 0);
  EXPECT_EQ(last_transfer().kind, sim::ImageKind::None);
}

INSTANTIATE_TEST_SUITE_P(Images, PrepareErrors,
                         ::testing::Values(PrepareCase{"McuEmpty", true, upgrade::IMAGE_WRITE_EMPTY},
                                           PrepareCase{"DspEmpty", false, upgrade::IMAGE_WRITE_EMPTY + 6}),
                         [](const auto& info) { return std::string(info.param.name); });

// The tests are built without images: the program's own source says so, and its window uses it.
TEST_F(UpgradeWindowTest, TestBuildCarriesNoFirmware) {
  EXPECT_FALSE(embedded_firmware().has_value());
  CMainWnd window({}, no_amplifier());
  ASSERT_TRUE(window.firmware_source);
  EXPECT_FALSE(window.firmware_source().has_value());
}

TEST_F(UpgradeWindowTest, FirmwareMenuItemHasItsHandler) {
  open_window(amp(1, 28));
  ASSERT_TRUE(connected_and_idle());
  EXPECT_TRUE(window_->unhandled_routes().filter(QStringLiteral("firmware upgrade")).isEmpty());
}

}  // namespace
}  // namespace rm::app::test
