#include "app/embedded_firmware.h"

#include <QFile>

namespace rm::app {
#ifdef RM_EMBEDDED_FIRMWARE
namespace {

QByteArray resource(const char* name) {
  QFile file(QLatin1String(name));
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

}  // namespace
#endif

std::optional<FirmwareImages> embedded_firmware() {
#ifdef RM_EMBEDDED_FIRMWARE
  FirmwareImages images{resource(":/firmware/MCU_UPG.bin"), resource(":/firmware/FLASH_UPG.bin")};
  if (!images.mcu.isEmpty() && !images.dsp.isEmpty()) return images;
#endif
  return std::nullopt;
}

}  // namespace rm::app
