#include "dialogs/upgrade/upgrade_context.h"

#include "base/log.h"
#include "link/device_link.h"
#include "ui/text_manager.h"

namespace rm::dialogs {

bool start_transfer_thread(ui::WorkerThread& worker, QObject* guard, const UpgradeContext& context, const QString& path,
                           upgrade::TransferAnnounce announce) {
  DeviceLink* link = context.link;
  upgrade::FirmwareUpgrade* upgrade = context.upgrade;
  const std::filesystem::path image(path.toStdU16String());
  return worker.start<int>(
      guard,
      [link, upgrade, image, announce](const std::atomic<bool>& stop) {
        // After a restart nobody has asked yet: an amplifier left in its bootloader by a cut-short
        // transfer does not re-enumerate when told to enter upgrade mode.
        link->Hand_Connect();
        return upgrade::run_upgrade_transfer(*upgrade, *link, image, link->poster(), announce, stop).start_status;
      },
      [ended = context.transfer_ended](int status) {
        logf("upgrade transfer thread ended, start status %d\n", status);
        if (ended) ended();
      });
}

QString fill_numbers(const QString& key, std::initializer_list<int> numbers) {
  QString text = ui::tr_key(key);
  qsizetype from = 0;
  for (int n : numbers) {
    const qsizetype at = text.indexOf(QLatin1String("%d"), from);
    if (at < 0) break;
    const QString value = QString::number(n);
    text.replace(at, 2, value);
    from = at + value.size();
  }
  return text.replace(QLatin1String("%%"), QLatin1String("%"));
}

}  // namespace rm::dialogs
