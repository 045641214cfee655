/*
 * Renders the message box, the main window with a channel settings layout loaded into it, and the
 * loading window, under the application style sheet and English texts, and saves a grab of each as
 * an image file. The modal hook, installed before the message box opens, shows and grabs each
 * window it gets and returns 1.
 */
#include <QFile>
#include <QApplication>
#include <gtest/gtest.h>
#include "ui/window.h"
#include "ui/text_manager.h"
#include "ui/message_box.h"
#include "ui/loading_window.h"
#include "ui/controls/custom_controls.h"
namespace rm::ui {
TEST(TmpShot, Shot) {
  QFile qss(":/skin/style.qss");
  if (qss.open(QIODevice::ReadOnly)) qApp->setStyleSheet(QString::fromUtf8(qss.readAll()));
  register_custom_controls();
  TextManager::instance().add_language("en", "lan/lan_en.xml");
  TextManager::instance().select("en");
  Window::set_modal_hook([](Window& w) { w.show(); w.grab().save("/tmp/h4a_msgbox.png"); return 1; });
  MessageBox::show(nullptr, "${tips}", "${dsp_fw_new_tips}", {"${confirm}", "${cancel}"});
  Window main;
  main.load_layout("xml/Main_dlg.ui");
  main.load_into("channel_settings", "xml/channel_settings_6in_mixer.ui");
  main.show();
  main.grab().save("/tmp/h4a_main.png");
  LoadingWindow l(&main); l.open(); l.grab().save("/tmp/h4a_loading.png");
}
}
