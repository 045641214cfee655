/*
 * Fills the about dialog's text controls once, when it is built: the model name with the device's
 * firmware version when one was passed in, the program's version label, and the version of the
 * firmware carried in the program. The company title is cleared and hidden. A click on the control
 * named "closebtn" ends the modal run with 1.
 */
#include "app/about_window.h"

#include "app/build_identity.h"
#include "base/version.h"
#include "ui/notifications.h"
#include "ui/text_manager.h"

namespace rm::app {

AboutWindow::AboutWindow(QWidget* owner, std::optional<std::pair<int, int>> device_fw)
    : ui::Window(owner), device_fw_(device_fw) {
  setObjectName(QStringLiteral("aboutwnd"));
  load_layout(QStringLiteral("xml/about_dlg.ui"));
  fill_texts();
}

void AboutWindow::fill_texts() {
  // Without a device version the line is the model name and a trailing space. With one, e.g. major
  // 1 and minor 28, it becomes the model name, the translated "${version}" text and "v1.28".
  QString firmware = QString::fromLatin1(kModelName) + QLatin1Char(' ');
  if (device_fw_) {
    firmware = QStringLiteral("%1%2 v%3.%4")
                   .arg(firmware, ui::tr_key(QStringLiteral("${version}")))
                   .arg(device_fw_->first)
                   .arg(device_fw_->second);
  }
  control(QStringLiteral("fw_version")).set_text(firmware);
  control(QStringLiteral("soft_version"))
      .set_text(QStringLiteral("%1 %2").arg(ui::tr_key(QStringLiteral("${soft_version}")),
                                            QLatin1String(rm::version_label())));
  control(QStringLiteral("inner_fw_version"))
      .set_text(QStringLiteral("%1 v%2.%3")
                    .arg(ui::tr_key(QStringLiteral("${inner_fw_version}")))
                    .arg(kInnerFwMajor)
                    .arg(kInnerFwMinor));
  control(QStringLiteral("company_title")).set_text(QString());
  control(QStringLiteral("company_title")).set_visible(false);
}

void AboutWindow::notify(const ui::Notification& n) {
  // Every other event and every other control's click is ignored.
  if (n.event == QLatin1String(ui::event::kClick) && n.name == QLatin1String("closebtn")) end_modal(1);
}

}  // namespace rm::app
