// The align command: delays from the distances of the speakers, checked whole before the amplifier
// is opened, sent as one change, and the distances kept in the user data folder.
#include <cjson/cJSON.h>

#include <charconv>
#include <cmath>
#include <cstdio>

#include "cli/cli_commands.h"
#include "cli/session_history.h"
#include "curve/time_alignment.h"
#include "model/edit/alignment_ops.h"
#include "model/profile/output_topology.h"
#include "preset/alignment_file.h"

namespace rm::cli {
namespace {

// Exactly 25.4 mm, the factor for distances typed in inches.
constexpr double kMetresPerInch = 0.0254;

// One parsed "N=DISTANCE" argument, already in metres and with the output counted from 0.
struct TypedDistance {
  int output = 0;  // 0-9
  double metres = 0.0;
};

// Splits at the first '=' and needs both sides to parse completely with std::from_chars, so
// "3=250cm", " 3=250" or "3=" give nullopt. For example, "3=250" in cm (0.01) gives output 2 at
// 2.5 m. Only the output number is range-checked here; a negative or huge distance parses and is
// left to AlignToFarthest.
std::optional<TypedDistance> ParsePair(const std::string& pair, double metresPerUnit) {
  const size_t eq = pair.find('=');
  if (eq == std::string::npos) return std::nullopt;
  int n = 0;
  const char* first = pair.data();
  if (auto [end, ec] = std::from_chars(first, first + eq, n); ec != std::errc() || end != first + eq)
    return std::nullopt;
  double value = 0.0;
  const char* v = first + eq + 1;
  const char* last = first + pair.size();
  if (auto [end, ec] = std::from_chars(v, last, value); ec != std::errc() || end != last || v == last) {
    return std::nullopt;
  }
  // The output is checked after parsing, so "0=100" and "11=100" are refused like text that is not
  // a number.
  if (n < 1 || n > kOutputCount) return std::nullopt;
  return TypedDistance{n - 1, value * metresPerUnit};
}

// Formats with a fixed count of decimals; for example, Fixed(2.5, 3) gives "2.500".
std::string Fixed(double v, int decimals) {
  char text[40];
  std::snprintf(text, sizeof text, "%.*f", decimals, v);
  return text;
}

// The reason a plan was refused, for people.
std::string PlanError(const AlignmentPlan& plan, const std::string& unit) {
  // Outputs are shown to people counted from 1.
  const std::string out = "output " + std::to_string(plan.output + 1);
  switch (plan.error) {
    case AlignmentError::kNoDistances: return "no distances given";
    case AlignmentError::kDistanceOutOfRange:
      // The 10 m limit in the user's unit: 1000 cm, or about 393 in.
      return out + ": the distance must lie within 0-10 m (0-" + (unit == "in" ? "393 in" : "1000 cm") + ")";
    case AlignmentError::kTemperatureOutOfRange: return "the air temperature must lie within -30 .. 60 C";
    case AlignmentError::kDelayOutOfRange:
      return out + " would need more than the amplifier's 15 ms of delay: check the distances";
    case AlignmentError::kNone: break;
  }
  // kNone gives an empty text; both callers ask only when the plan is not ok.
  return {};
}

}  // namespace

// Parses every pair and then checks the whole plan before any session is opened, so wrong input
// never reaches the amplifier. Inside the recorded edit the plan is made again with the manager,
// shown as a table or as JSON, and then applied and flushed unless dryRun is set. Only after a
// successful flush are the distances stored.
Status CmdAlign(CommandRun& run, const std::vector<std::string>& pairs, const std::string& unitName, double celsius,
                bool dryRun) {
  // The client has no delay page of its own: its distances are in cm unless told.
  const std::string unit = unitName.empty() ? "cm" : unitName;
  // Any unit name other than "in" is taken as centimetres.
  const double metresPerUnit = unit == "in" ? kMetresPerInch : 0.01;
  std::vector<SpeakerDistance> speakers;
  std::string errors;
  // Every pair is checked, not just the first bad one, so one run reports all mistakes, one per
  // line.
  for (const std::string& pair : pairs) {
    const std::optional<TypedDistance> d = ParsePair(pair, metresPerUnit);
    if (!d) {
      errors += "\"" + pair + "\" is not N=DISTANCE with N an output 1-10\n";
      continue;
    }
    bool repeated = false;
    // A linear scan over the kept distances; the first value for an output is kept and each later
    // one is an error.
    for (const SpeakerDistance& s : speakers) repeated = repeated || s.output == d->output;
    if (repeated) errors += "output " + std::to_string(d->output + 1) + " is given twice\n";
    else speakers.push_back({d->output, d->metres});
  }
  // The plan check runs only when every pair parsed, and its single reason replaces the empty
  // error text.
  if (errors.empty()) {
    // Ranges and the delay range are checked before the amplifier is opened.
    if (const AlignmentPlan check = AlignToFarthest(speakers, celsius); !check.ok()) {
      errors = PlanError(check, unit) + "\n";
    }
  }
  if (!errors.empty()) {
    // Drops the newline that ends each error line before "nothing was sent" is added.
    errors.pop_back();
    return Status::Failed(kExitUsage, errors + "\nnothing was sent");
  }
  return WithRecordedEdit(run, "align", [&](AmpSession& s) {
    EqualizerManager& m = s.manager();
    // Planned again with the session's manager; a refusal here still returns before anything is
    // applied.
    const AlignmentPlan plan = PlanAlignment(m, speakers, celsius);
    if (!plan.ok()) return Status::Failed(kExitUsage, PlanError(plan, unit) + "\nnothing was sent");
    // list is null in text mode, which sends each delay to the text branch of the loop below.
    cJSON* list = run.json ? cJSON_AddArrayToObject(run.doc, "delays") : nullptr;
    if (!run.json) run.text += "output  distance  delay_ms  delay_cm  samples_48k\n";
    for (const AlignedDelay& d : plan.delays) {
      if (list) {
        cJSON* item = cJSON_CreateObject();
        cJSON_AddNumberToObject(item, "output", d.output + 1);
        cJSON_AddNumberToObject(item, "distance_m", d.distanceM);
        cJSON_AddNumberToObject(item, "delay_ms", d.delayMs);
        cJSON_AddNumberToObject(item, "delay_cm", d.delayCm);
        cJSON_AddNumberToObject(item, "samples", d.samples);
        cJSON_AddItemToArray(list, item);
        // A JSON item gets no text row.
        continue;
      }
      char line[128];
      // The distance is shown in the unit it was typed in; for example, 2.5 m / 0.01 prints "250.0
      // cm".
      std::snprintf(line, sizeof line, "%-6s  %-8s  %8s  %8s  %11s\n", OutputLabel(d.output).c_str(),
                    (Fixed(d.distanceM / metresPerUnit, 1) + " " + unit).c_str(), Fixed(d.delayMs, 3).c_str(),
                    Fixed(d.delayCm, 1).c_str(), Fixed(d.samples, 1).c_str());
      run.text += line;
    }
    // A dry run returns before ApplyAlignment, so the amplifier is untouched and no distances are
    // stored.
    if (dryRun) {
      if (run.json) cJSON_AddBoolToObject(run.doc, "sent", false);
      else run.text += "dry run: nothing was sent\n";
      return Status{};
    }
    ApplyAlignment(m, s.link(), plan);
    // A failed flush returns its status before "sent" is reported and before anything is stored.
    if (Status flushed = s.FlushEdits(); !flushed.ok()) return flushed;
    if (run.json) cJSON_AddBoolToObject(run.doc, "sent", true);
    else run.text += "delays sent\n";
    // Storing needs an environment that provides a data folder, and a folder from it. A failed
    // write is only a note, so the command still succeeds.
    if (const std::optional<std::filesystem::path> folder = run.env.dataFolder ? run.env.dataFolder() : std::nullopt) {
      // With no file, or one that cannot be read, storing starts from defaults. Stored distances
      // of outputs not given in this run are kept.
      AlignmentSettings kept = LoadAlignmentSettings(*folder).value_or(AlignmentSettings{});
      kept.celsius = celsius;
      // distanceM is indexed by the 0-based output.
      for (const SpeakerDistance& sp : speakers) kept.distanceM[static_cast<size_t>(sp.output)] = sp.distanceM;
      if (const WriteResult w = SaveAlignmentSettings(*folder, kept); !w.ok) {
        run.Note("the distances were not kept: " + w.detail);
      }
    }
    return Status{};
  });
}

}  // namespace rm::cli
