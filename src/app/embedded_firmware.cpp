#include "app/embedded_firmware.h"

#include <QFile>

namespace rm::app {
namespace {

// Empty when the build carries no such resource.
QByteArray resource(const char* name) {
  QFile file{QString::fromLatin1(name)};
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

}  // namespace

std::optional<FirmwareImages> embedded_firmware() {
  FirmwareImages images{resource(":/firmware/MCU_UPG.bin"), resource(":/firmware/FLASH_UPG.bin")};
  if (images.mcu.isEmpty() || images.dsp.isEmpty()) return std::nullopt;
  return images;
}

}  // namespace rm::app
