#pragma once
// The two firmware images this build carries for the force update, or none. They are compiled in
// only when the build is given them (CMake options RM_EMBEDDED_MCU_IMAGE and RM_EMBEDDED_DSP_IMAGE);
// the program never looks inside them, the upgrade checks them like any chosen file. They are the
// resources ":/firmware/MCU_UPG.bin" and ":/firmware/FLASH_UPG.bin".
#include <QByteArray>
#include <optional>

namespace rm::app {

struct FirmwareImages {
  QByteArray mcu;  // written out as "MCU_UPG.bin"
  QByteArray dsp;  // written out as "FLASH_UPG.bin"
};

std::optional<FirmwareImages> embedded_firmware();

}  // namespace rm::app
