#pragma once
// The client's measurement commands: an output's response with a measurement added, and the
// equaliser fit to a target.
#include <filesystem>
#include <optional>
#include <string>

#include "cli/cli_commands.h"
#include "fit/eq_fit.h"

namespace rm::cli {

struct FitCommand {
  int output = 0;  // 1-10
  std::filesystem::path measurement;
  std::string target = "flat";  // flat, house or a file
  double houseBassDb = 6.0;
  double houseCornerHz = 120.0;
  double tiltDbPerDecade = 0.0;
  std::string range;  // "LO:HI", empty for 20:20000
  fit::FitOptions options;
  bool dryRun = false;
};

// `eq fit`: the fitted bands as REW filter text on stdout, the RMS error before and after on
// stderr; sent to the output (as `eq import` sends) unless dryRun.
Status CmdEqFit(CommandRun& run, const FitCommand& command);

// `curve --measurement FILE --output N`: the output's curve with a column of the predicted
// response (measurement plus the output's filters); empty where the measurement has no data.
Status CmdCurveMeasured(CommandRun& run, const std::optional<std::filesystem::path>& file, int output,
                        const std::filesystem::path& measurement);

}  // namespace rm::cli
