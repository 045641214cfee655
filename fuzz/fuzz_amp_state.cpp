// Hands arbitrary text to the virtual amplifier's state reader (a --state file is whatever the user
// names). Nothing may crash; a text it refuses leaves the device as it was, and a state it accepts
// must be written back and read again to the same text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "sim/amp_state_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  rm::sim::AmpDevice device{rm::sim::AmpOptions{}};
  const std::string factory = rm::sim::AmpStateText(device);
  if (!rm::sim::RestoreAmpState(text, device).empty()) {
    if (rm::sim::AmpStateText(device) != factory) __builtin_trap();
    return 0;
  }
  const std::string written = rm::sim::AmpStateText(device);
  rm::sim::AmpDevice again{rm::sim::AmpOptions{}};
  if (!rm::sim::RestoreAmpState(written, again).empty()) __builtin_trap();
  if (rm::sim::AmpStateText(again) != written) __builtin_trap();
  return 0;
}
