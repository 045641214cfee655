#pragma once
// The distances of the speakers to the listening position and the air temperature last used for
// time alignment, kept for the user in "alignment.txt" under the per-user data folder, so that the
// window and the client start from the same figures. One "name = value" a line:
//   temperature_c = 20
//   output.1 = 1.2        (metres, outputs 1-10 as the window labels them)
// Text that is not of this form, or a value outside its range, is refused as a whole.
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "curve/time_alignment.h"
#include "model/profile/output_topology.h"
#include "base/safe_write.h"

namespace rm {

inline constexpr std::string_view kAlignmentFileName = "alignment.txt";
// Far more than the file ever holds; a longer file is not one of ours.
inline constexpr size_t kMaxAlignmentFileBytes = 4096;

struct AlignmentSettings {
  std::array<std::optional<double>, kOutputCount> distanceM{};  // by output 0-9
  double celsius = kDefaultAirCelsius;
  bool operator==(const AlignmentSettings&) const = default;
};

std::string AlignmentText(const AlignmentSettings& settings);
std::optional<AlignmentSettings> ParseAlignmentText(std::string_view text);

// The settings kept in dataFolder; none when there is no file or it is refused.
std::optional<AlignmentSettings> LoadAlignmentSettings(const std::filesystem::path& dataFolder);
// Writes them safely (the folder is created when missing).
WriteResult SaveAlignmentSettings(const std::filesystem::path& dataFolder, const AlignmentSettings& settings,
                                  FileOps& ops = SystemFileOps());

}  // namespace rm
