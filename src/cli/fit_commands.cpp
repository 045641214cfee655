/*
 * Runs the commands that work from a REW measurement file. CmdCurveMeasured loads a preset file
 * into a fresh manager, or uses the live amplifier's, computes every curve and prints one output's
 * response with a predicted level. CmdEqFit first reads the measurement, the target and the range
 * without opening the amplifier. Then, inside a recorded edit, it fits bands to the live output
 * and prints them as REW filter text. Unless this is a dry run, it checks them against the
 * protection rules and sends them.
 */
#include "cli/fit_commands.h"

#include <cjson/cJSON.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/curve_text.h"
#include "cli/preset_input.h"
#include "cli/protection_gate.h"
#include "cli/session_history.h"
#include "model/edit/eq_ops.h"
#include "model/profile/output_topology.h"
#include "preset/preset_file.h"
#include "base/safe_write.h"
#include "rew/measurement_text.h"
#include "rew/rew_filters.h"

namespace rm::cli {
namespace {

// snprintf truncates anything longer than 199 characters, and the result always ends at the
// terminator.
std::string Printf(const char* fmt, auto... args) {
  char buf[200];
  std::snprintf(buf, sizeof buf, fmt, args...);
  return buf;
}

// A measurement (or target) file, refused before reading when it is larger than any REW export.
Status ReadMeasurementFile(const std::filesystem::path& path, rew::Measurement& out) {
  std::string text;
  // The size cap is enforced by the read itself, so an oversized file is refused before it is
  // parsed. A detail from the read is appended only when one was given.
  if (const PresetResult r = ReadFileBytes(path, text, rew::kMaxMeasurementBytes); !r.ok()) {
    return Status::Failed(kExitFile, PathText(path) + " cannot be read" + (r.detail.empty() ? "" : ": " + r.detail));
  }
  rew::MeasurementRead read = rew::ReadMeasurement(text);
  if (read.error) return Status::Failed(kExitFile, PathText(path) + ": " + *read.error);
  out = std::move(read.measurement);
  return {};
}

Status ParseRange(const std::string& text, fit::FitOptions& options) {
  if (text.empty()) return {};
  double lo = 0, hi = 0;
  char rest = 0;
  // Exactly two conversions are required: "20:500" gives 2 and is taken, "20" gives 1 and
  // "20:500Hz" gives 3 because of the trailing character, and both are refused.
  if (std::sscanf(text.c_str(), "%lf:%lf%c", &lo, &hi, &rest) != 2) {
    return Status::Failed(kExitUsage, "--range is LO:HI in Hz, for example 20:500");
  }
  options.loHz = lo;
  options.hiHz = hi;
  return {};
}

// Anything other than "flat" or "house" is taken as the path of a target file and read like a
// measurement.
Status TargetOf(const FitCommand& command, fit::Target& target) {
  if (command.target == "flat") {
    target.kind = fit::TargetKind::kFlat;
    return {};
  }
  if (command.target == "house") {
    target.kind = fit::TargetKind::kHouse;
    target.bassDb = command.houseBassDb;
    target.cornerHz = command.houseCornerHz;
    target.tiltDbPerDecade = command.tiltDbPerDecade;
    return {};
  }
  target.kind = fit::TargetKind::kFile;
  return ReadMeasurementFile(command.target, target.file);
}

void WriteManager(CommandRun& run, const EqualizerManager& m, int c, const rew::Measurement& measurement) {
  const ChannelCurve* curve = m.Curve(c);
  const std::string label = OutputLabel(c);
  std::string s = "freq_hz," + label + "_db," + label + "_phase_deg," + label + "_predicted_db\n";
  for (size_t i = 0; i < kCurvePointCount; ++i) {
    const double f = curve->freq[i];
    s += Printf("%.9g,%.9g,%.9g,", f, curve->magnitude[i], curve->phase[i] * kDegreesPerPhaseUnit);
    // The predicted level is the measured level at f plus the output's own magnitude there. It is
    // only computed inside the measurement's frequency span, and the cell is left empty outside
    // it.
    if (f >= measurement.freq.front() && f <= measurement.freq.back()) {
      s += Printf("%.9g", rew::LevelAt(measurement, f) + curve->magnitude[i]);
    }
    s += "\n";
  }
  run.text += s;
}

}  // namespace

Status CmdCurveMeasured(CommandRun& run, const std::optional<std::filesystem::path>& file, int output,
                        const std::filesystem::path& measurementPath) {
  rew::Measurement measurement;
  if (Status read = ReadMeasurementFile(measurementPath, measurement); !read.ok()) return read;
  // Outputs are numbered from 1 on the command line and from 0 in the manager.
  const int c = output - 1;
  if (file) {
    PresetInput input;
    if (Status read = ReadPresetInput(*file, input); !read.ok()) return read;
    // A fresh manager holds only the file's content, so the curves describe the file and no
    // amplifier is opened.
    EqualizerManager m;
    if (input.kind == PresetKind::kScene) StoreSceneContent(m, input.scene);
    else StoreWholeContent(m, input.whole);
    m.UpdateAllChannelCurves();
    WriteManager(run, m, c, measurement);
    return {};
  }
  return WithAmplifier(run, [&](AmpSession& s) {
    s.manager().UpdateAllChannelCurves();
    WriteManager(run, s.manager(), c, measurement);
    return Status{};
  });
}

Status CmdEqFit(CommandRun& run, const FitCommand& command) {
  const int c = command.output - 1;
  // Everything that can be checked is checked before the amplifier is opened.
  rew::Measurement measurement;
  if (Status read = ReadMeasurementFile(command.measurement, measurement); !read.ok()) return read;
  fit::Target target;
  if (Status t = TargetOf(command, target); !t.ok()) return t;
  fit::FitOptions options = command.options;
  if (Status r = ParseRange(command.range, options); !r.ok()) return r;
  return WithRecordedEdit(run, "eq fit", [&](AmpSession& s) {
    EqualizerManager& m = s.manager();
    const SceneProfile& live = m.LiveProfile();
    const fit::FitProblem problem =
        fit::ProblemForOutput(live, c, live.outputs.at(c)->bypass != 0, measurement, target, options);
    const fit::FitResult fitted = fit::FitBands(problem);
    if (fitted.error) return Status::Failed(kExitUsage, *fitted.error);
    // The RMS summary goes to the error stream as a note, so text or JSON output holds only the
    // filters and figures.
    run.Note(Printf("RMS error %.0f ... %.0f Hz: %.2f dB before, %.2f dB after (%zu bands)", options.loHz, options.hiHz,
                    fitted.rmsBeforeDb, fitted.rmsAfterDb, fitted.bands.size()));
    const std::string text = rew::WriteRewFilters(fitted.bands, OutputLabel(c) + " fitted").text;
    if (run.json) {
      cJSON_AddNumberToObject(run.doc, "rms_before_db", fitted.rmsBeforeDb);
      cJSON_AddNumberToObject(run.doc, "rms_after_db", fitted.rmsAfterDb);
      cJSON_AddStringToObject(run.doc, "rew_filters", text.c_str());
    } else {
      run.text += text;
    }
    // A dry run stops after printing the fit: nothing is checked against the rules or sent.
    if (command.dryRun) return Status{};
    const std::vector<std::optional<EqBand>> slots = fit::SlotsForOutput(live, c, fitted);
    // A fit allowed more boost than the output's rules: refused whole, as an imported EQ is.
    if (Status refused = Refused(WouldHold(s, [&] { ReplaceBands(m, s.link(), c, slots); })); !refused.ok()) {
      return refused;
    }
    ReplaceBands(m, s.link(), c, slots);
    if (Status flushed = s.FlushEdits(); !flushed.ok()) return flushed;
    run.Note(OutputLabel(c) + Printf(": %zu fitted bands sent", fitted.bands.size()));
    return Status{};
  });
}

}  // namespace rm::cli
