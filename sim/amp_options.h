#pragma once
// How a virtual amplifier is built: its identity, its behaviour in the corner cases a test wants
// to reach, and its timing.
#include <cstdint>
#include <string>

#include "sim/calibration_run.h"

namespace rm::sim {

struct AmpOptions {
  uint8_t model = 94;
  uint8_t master_version = 1;
  uint8_t slave_version = 28;
  bool abnormal_handshake = false;   // answer the handshake with 0xF0
  bool descriptors_readable = true;  // false: every descriptor string read fails
  bool plugged = true;               // present at construction
  uint64_t seed = 2260;              // measured values (calibration, noise, clipping)
  CalibrationPlan calibration;
  // Delay of each report in each direction, like a full-speed interrupt endpoint; 0 in unit tests.
  int64_t report_delay_ms = 1;
  // How long the device is gone from the bus after entering upgrade mode or rebooting.
  int64_t reenumeration_gap_ms = 3000;
  // Time between the acknowledgement and the device leaving the bus.
  int64_t departure_delay_ms = 20;
  // How long a block answered ACK_NOT_READY keeps the device busy before its ACK_READY follows.
  int64_t not_ready_busy_ms = 50;
  // A transfer cut short (power lost, a reboot mid-transfer, a broken or incomplete image) leaves
  // the device in its bootloader, as a real one whose firmware was half rewritten; false: it comes
  // back on its old firmware.
  bool bootloader_after_interrupted_transfer = false;
  // Optional trace file: one line per report in and out (time, direction, hex).
  std::string trace_path;
};

}  // namespace rm::sim
