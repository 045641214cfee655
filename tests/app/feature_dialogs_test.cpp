// The main screen opens each feature dialog over itself from its button or menu item, and the
// link preferences remembered by the last run are in force after start-up.
#include <QFile>
#include <gtest/gtest.h>

#include <memory>

#include "app/app_config.h"
#include "app/main_window.h"
#include "app_fixture.h"
#include "model/equalizer_manager.h"
#include "ui/menu.h"

namespace rm::app::test {
namespace {

// post_item() wraps a menu item name in a WM_MENU_ITEM record, queues it to the window and
// settles, so the item's handler has finished when it returns.
class FeatureDialogsTest : public AppTest {
 protected:
  void post_item(CMainWnd& window, const char* item) {
    auto record = std::make_unique<ui::MenuItemRecord>();
    record->name = QLatin1String(item);
    window.post_to_self(PostedMessage{WindowSlot::Main, ui::WM_MENU_ITEM, 0, std::move(record)});
    settle();
  }
};

TEST_F(FeatureDialogsTest, EachButtonAndItemOpensItsDialog) {
  // The empty marker file has to exist before the window is built, since the window decides at
  // that point whether the debug button exists.
  QFile marker(QStringLiteral("debug.ini"));  // the debug button exists only with its marker file
  ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
  marker.close();
  CMainWnd window({}, no_amplifier());
  ASSERT_TRUE(window.set_up());
  QStringList opened;
  // Every dialog is recorded by object name instead of being run, and must be parented on the main
  // window. Returning 0 ends each dialog at once.
  ui::Window::set_modal_hook([&](ui::Window& dialog) {
    opened << dialog.objectName();
    EXPECT_EQ(dialog.parentWidget(), &window);
    return 0;
  });
  for (const char* item : {"option_item_preference", "advance_item_mixer", "advance_item_noise_threshold",
                           "advance_item_compressors_on", "advance_item_autocal"}) {
    post_item(window, item);
  }
  window.send_notification(window.find(QStringLiteral("btn_debug")), QStringLiteral("click"));
  window.send_notification(window.find(QStringLiteral("btn_irc")), QStringLiteral("click"));
  // The five menu dialogs come in the order they were posted. "btn_debug" then opens "MemWrWnd",
  // and "btn_irc" opens "AutoCalWnd" a second time, so calibration can be reached from both the
  // menu and the button.
  EXPECT_EQ(opened, (QStringList{"PreferenceWnd", "MixerWnd", "NoiseThresholdWnd", "CompressorsOnWnd", "AutoCalWnd",
                                 "MemWrWnd", "AutoCalWnd"}));
  const QStringList unhandled = window.unhandled_routes();
  for (const char* operation : {"debug memory window", "preferences dialog", "input mixer dialog",
                                "noise threshold dialog", "compressor dialog", "automatic calibration dialog"}) {
    EXPECT_TRUE(unhandled.filter(QLatin1String(operation)).isEmpty()) << operation;
  }
}

// Only link_phase is stored before start-up. The device reads it as 0, and mute reads 1 with
// nothing stored for it.
TEST_F(FeatureDialogsTest, LinkPreferencesLastFromRunToRun) {
  AppConfigStore store;
  store.WriteNumber("link_phase", 0);
  CMainWnd window({}, no_amplifier());
  ASSERT_TRUE(window.set_up());
  EXPECT_EQ(window.manager().Device().mLinkPhase, 0);
  EXPECT_EQ(window.manager().Device().mLinkMute, 1);
  // The hook unticks link mute and returns 1. The checks that follow show the change reaching both
  // the device and the store as link_mute 0, while link_phase keeps its stored 0.
  ui::Window::set_modal_hook([](ui::Window& dialog) {
    ui::Control mute = dialog.control(QStringLiteral("ch_link_mute"));
    mute.set_selected(false);
    dialog.send_notification(mute.widget(), QStringLiteral("selectchanged"));
    return 1;
  });
  post_item(window, "option_item_preference");
  EXPECT_EQ(window.manager().Device().mLinkMute, 0);
  EXPECT_EQ(store.ReadNumber("link_mute"), 0);
  EXPECT_EQ(store.ReadNumber("link_phase"), 0);
}

}  // namespace
}  // namespace rm::app::test
