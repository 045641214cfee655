// The preferences dialog: the two link switches reach the model and the settings store (and so
// the next run), the USB mode reaches the amplifier and moves a USB source along.
#include "dialogs/preferences/preference_window.h"

#include <gtest/gtest.h>

#include "base/config_store.h"
#include "dialogs/dialog_rig.h"
#include "dialogs/languages.h"
#include "model/edit/backup_preferences.h"
#include "model/edit/preferences.h"
#include "model/equalizer_manager.h"
#include "ui/message_box.h"

#include <QTemporaryDir>
#include <filesystem>

namespace rm::dialogs::test {
namespace {

// Acts like a user toggle: the selection changes first, then "selectchanged" is sent, so the
// handler sees the new state.
void click(PreferenceWindow& w, const char* name, bool selected) {
  ui::Control c = w.control(name);
  c.set_selected(selected);
  w.send_notification(c.widget(), "selectchanged");
}

TEST(PreferenceWindow, LinkSwitchesAreStoredAndRememberedForTheNextRun) {
  use_language("en");
  struct Case {
    const char* option;
    // A pointer to the DeviceState member that this switch drives, so one loop checks both
    // switches.
    int32_t DeviceState::*field;
  };
  for (const Case c :
       {Case{"ch_link_phase", &DeviceState::mLinkPhase}, Case{"ch_link_mute", &DeviceState::mLinkMute}}) {
    SCOPED_TRACE(c.option);
    DialogRig rig;
    MemoryConfigStore store;
    PreferenceWindow w(nullptr, rig.manager, rig.link, store);
    // Both link switches start selected.
    EXPECT_TRUE(w.control(c.option).selected());
    click(w, c.option, false);
    EXPECT_EQ(rig.manager.Device().*c.field, 0);
    // A fresh state loaded from the store stands in for the next start of the program.
    DeviceState next_run;
    LoadLinkPreferences(next_run, store);
    EXPECT_EQ(next_run.*c.field, 0);
    // Only the clicked switch reads 0; the other still reads 1.
    EXPECT_EQ(next_run.mLinkPhase + next_run.mLinkMute, 1);  // the other switch is untouched
    click(w, c.option, true);
    LoadLinkPreferences(next_run, store);
    EXPECT_EQ(next_run.*c.field, 1);
  }
}

TEST(PreferenceWindow, UsbModeReachesTheAmplifierAndSwitchesAUsbSource) {
  use_language("en");
  struct Case {
    const char* option;
    bool scp;
    int source_before;
    std::optional<int> switched;
  };
  // SCP with source 7 moves the source to 8, SCP with source 4 moves nothing, and UDP with source
  // 8 moves it to 7.
  const Case cases[] = {
      {"ch_usb_scp", true, 7, 8},
      {"ch_usb_scp", true, 4, std::nullopt},
      {"ch_usb_udp", false, 8, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    DialogRig rig;
    MemoryConfigStore store;
    // Starts in the opposite mode, so the click is a real change. A true value shows as ch_usb_scp
    // selected.
    rig.manager.Device().usbUdpOrScp = !c.scp;
    rig.manager.LiveProfile().currentSource = c.source_before;
    PreferenceWindow w(nullptr, rig.manager, rig.link, store);
    EXPECT_EQ(w.control("ch_usb_scp").selected(), !c.scp);
    click(w, c.option, true);
    EXPECT_EQ(rig.manager.Device().usbUdpOrScp, c.scp);
    EXPECT_EQ(w.control("ch_usb_scp").selected(), c.scp);
    EXPECT_EQ(w.control("ch_usb_udp").selected(), !c.scp);
    EXPECT_EQ(w.switched_source(), c.switched);
    ASSERT_TRUE(rig.settle());
    // Sets the readback to the old mode, so the correct mode after the query must come from the
    // amplifier's reply.
    rig.readback.Device().usbUdpOrScp = !c.scp;
    ASSERT_TRUE(rig.ask([](DeviceLink& l) { return l.Get_Usb_Power_Pin(); }));
    EXPECT_EQ(rig.readback.Device().usbUdpOrScp, c.scp);
    // The USB mode is not written to the settings store under "usb".
    EXPECT_FALSE(store.ReadNumber("usb").has_value());
  }
}

TEST(PreferenceWindow, ConfirmAndCloseAnswerOne) {
  use_language("en");
  // Unlike the noise dialog, both confirm and close answer 1 here.
  for (const char* button : {"confirm_btn", "closebtn"}) {
    DialogRig rig;
    MemoryConfigStore store;
    PreferenceWindow w(nullptr, rig.manager, rig.link, store);
    w.send_notification(w.control(button).widget(), "click");
    EXPECT_EQ(w.modal_result(), 1) << button;
  }
}

// Sets the text and then sends the event, so the handler parses what was typed.
void type(PreferenceWindow& w, const char* name, const QString& text, const char* event) {
  ui::Control c = w.control(name);
  c.set_text(text);
  w.send_notification(c.widget(), event);
}

// The count of backups kept is clamped to 1 ... 200 and shown as stored; a text that is no number
// keeps the count.
TEST(PreferenceWindow, BackupsKeptAreClampedAndStored) {
  use_language("en");
  DialogRig rig;
  MemoryConfigStore store;
  PreferenceWindow w(nullptr, rig.manager, rig.link, store);
  EXPECT_EQ(w.control("edit_backups_kept").text(), "20");
  struct Case {
    const char* typed;
    const char* event;
    int kept;
  };
  // Order matters: "many" expects 200 only because the case before left 200. "0" is clamped to 1,
  // "999" to 200, and " 37 " is accepted despite its spaces.
  for (const Case c : {Case{"5", "return", 5}, Case{"0", "killfocus", 1}, Case{"999", "return", 200},
                       Case{"many", "return", 200}, Case{" 37 ", "killfocus", 37}}) {
    SCOPED_TRACE(c.typed);
    type(w, "edit_backups_kept", QString::fromUtf8(c.typed), c.event);
    EXPECT_EQ(LoadBackupPreferences(store).kept, c.kept);
    EXPECT_EQ(w.control("edit_backups_kept").text(), QString::number(c.kept));
  }
}

// Skipping the backups is switched on only after the warning is confirmed; switching it back off
// asks nothing.
TEST(PreferenceWindow, SkippingBackupsNeedsTheWarningConfirmed) {
  use_language("ru");
  DialogRig rig;
  MemoryConfigStore store;
  PreferenceWindow w(nullptr, rig.manager, rig.link, store);
  // Clears earlier answers and counts, so the count starts at zero. Answer 0 then declines the
  // warning.
  ui::MessageBox::reset_hooks();
  ui::MessageBox::set_next_answer(0);
  click(w, "ch_skip_backup", true);
  EXPECT_EQ(ui::MessageBox::shown_count(), 1);
  EXPECT_EQ(ui::MessageBox::last_shown()->text, ui::tr_key(QStringLiteral("${skip_backup_warning}")));
  // Declined: backups stay on in the store, and the box is unselected again.
  EXPECT_TRUE(LoadBackupPreferences(store).before_calibration_and_upgrade);
  EXPECT_FALSE(w.control("ch_skip_backup").selected());
  ui::MessageBox::set_next_answer(1);
  click(w, "ch_skip_backup", true);
  EXPECT_FALSE(LoadBackupPreferences(store).before_calibration_and_upgrade);
  EXPECT_TRUE(w.control("ch_skip_backup").selected());
  click(w, "ch_skip_backup", false);
  // Switching off showed no new box, so the count is still the two questions asked while switching
  // on.
  EXPECT_EQ(ui::MessageBox::shown_count(), 2);
  EXPECT_TRUE(LoadBackupPreferences(store).before_calibration_and_upgrade);
  // Cleared so that later tests do not inherit a queued answer.
  ui::MessageBox::reset_hooks();
}

// The folder shown is the user's backup folder; its button creates and opens it.
TEST(PreferenceWindow, ShowsAndOpensTheBackupFolder) {
  use_language("en");
  QTemporaryDir data;
  ASSERT_TRUE(data.isValid());
  const QByteArray saved = qgetenv("XDG_DATA_HOME");
  // Points the user data folder at a temporary directory, so the backup folder resolves inside it;
  // the old value is restored at the end.
  qputenv("XDG_DATA_HOME", data.path().toUtf8());
  {
    DialogRig rig;
    MemoryConfigStore store;
    PreferenceWindow w(nullptr, rig.manager, rig.link, store);
    const QString folder = data.path() + QStringLiteral("/rm2260-control/backups");
    EXPECT_EQ(w.find("backup_folder")->toolTip(), folder);
    QString opened;
    // Captures the folder instead of opening it. The hook is cleared right after, so it does not
    // outlive `opened`.
    PreferenceWindow::set_open_folder_hook([&](const QString& f) { opened = f; });
    w.send_notification(w.find("btn_open_backups"), "click");
    PreferenceWindow::set_open_folder_hook({});
    EXPECT_EQ(opened, folder);
    // The click also created the folder.
    EXPECT_TRUE(std::filesystem::is_directory(folder.toStdString()));
  }
  qputenv("XDG_DATA_HOME", saved);
}

// Switching the driver protection off is asked first; the choice is kept for the next run.
TEST(PreferenceWindow, ProtectionSwitchIsConfirmedOffAndRemembered) {
  use_language("en");
  DialogRig rig;
  MemoryConfigStore store;
  PreferenceWindow w(nullptr, rig.manager, rig.link, store);
  EXPECT_TRUE(w.control("ch_protection").selected());
  // "No": the protection stays on and the box shows it so.
  ui::MessageBox::set_next_answer(0);
  click(w, "ch_protection", false);
  EXPECT_TRUE(rig.manager.Protection().enabled());
  EXPECT_TRUE(w.control("ch_protection").selected());
  ui::MessageBox::set_next_answer(1);
  click(w, "ch_protection", false);
  EXPECT_FALSE(rig.manager.Protection().enabled());
  // A fresh object loading from the store stands for the next run; an empty Load result is
  // expected.
  DriverProtection next_run;
  EXPECT_TRUE(next_run.Load(store).empty());
  EXPECT_FALSE(next_run.enabled());
  // On again without a question.
  click(w, "ch_protection", true);
  EXPECT_TRUE(rig.manager.Protection().enabled());
  EXPECT_TRUE(next_run.Load(store).empty());
  EXPECT_TRUE(next_run.enabled());
}

}  // namespace
}  // namespace rm::dialogs::test
