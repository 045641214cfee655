#pragma once
// The virtual amplifier's whole state in a file, so that a script can keep one amplifier across
// runs of the command-line client: the live settings, the ten flash slots with their names and
// validity, the device-wide settings and the firmware versions. The file is text, one item a line
// ("live <hex>", "slot 3 <hex>", "name 3 <hex>", "scalar 779 <hex>", ...), under a header line
// with the format version. Writing goes to a new file beside the target that is flushed and then
// renamed over it, so a run that is killed or fails mid-way leaves the previous state whole.
#include <filesystem>
#include <string>
#include <string_view>

#include "sim/amp_device.h"

namespace rm::sim {

inline constexpr std::string_view kAmpStateHeader = "rm2260-virtual-amp-state 1";
// A state is a few kilobytes; anything far larger is not one.
inline constexpr uintmax_t kMaxAmpStateBytes = 4u * 1024u * 1024u;

std::string AmpStateText(AmpDevice& device);
// Puts a saved state into the device. On any error (returned as text) the device is unchanged.
std::string RestoreAmpState(std::string_view text, AmpDevice& device);

struct AmpStateIo {
  bool ok = true;
  std::string error;  // what failed, with the path
};
AmpStateIo SaveAmpStateFile(AmpDevice& device, const std::filesystem::path& path);
// A missing file is not an error: the amplifier keeps its factory state and `existed` is false.
AmpStateIo LoadAmpStateFile(const std::filesystem::path& path, AmpDevice& device, bool* existed = nullptr);

}  // namespace rm::sim
