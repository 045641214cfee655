/*
 * Turns the manager's channel curves into text with one row per curve point. CurveCsv writes a
 * header row of label-named columns, then, for each point, the frequency followed by each chosen
 * output's magnitude and phase, and optionally the summed curve. CurveRew writes one output's
 * points under a two-line header whose lines start with '*'.
 */
#include "cli/curve_text.h"

#include <cstdio>

#include "model/profile/output_topology.h"

namespace rm::cli {
namespace {

// %.9g keeps nine significant digits without trailing zeros, so 1000.0 prints as 1000.
std::string Num(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%.9g", v);
  return text;
}

}  // namespace

std::string CurveCsv(const EqualizerManager& m, const std::vector<int>& outputs, const ChannelCurve* sum) {
  std::string s = "freq_hz";
  for (int c : outputs) {
    const std::string label = OutputLabel(c);
    s.append(",").append(label).append("_db,").append(label).append("_phase_deg");
  }
  if (sum) s.append(",SUM_db,SUM_phase_deg");
  s.append("\n");
  for (size_t i = 0; i < kCurvePointCount; ++i) {
    // The frequency column is taken from the first listed output's curve, or from output 0 when
    // the list is empty; in that case each row holds only the frequency and, if given, the SUM
    // columns.
    const ChannelCurve* first = outputs.empty() ? m.Curve(0) : m.Curve(outputs.front());
    s += Num(first->freq[i]);
    for (int c : outputs) {
      const ChannelCurve* curve = m.Curve(c);
      s.append(",").append(Num(curve->magnitude[i]));
      // Scaled by 15, so a phase of -6 units is written as -90 degrees.
      s.append(",").append(Num(curve->phase[i] * kDegreesPerPhaseUnit));
    }
    if (sum) {
      s.append(",").append(Num(sum->magnitude[i]));
      s.append(",").append(Num(sum->phase[i] * kDegreesPerPhaseUnit));
    }
    s.append("\n");
  }
  return s;
}

std::string CurveRew(const EqualizerManager& m, int output) {
  const ChannelCurve* curve = m.Curve(output);
  std::string s = "* rm2260-cli response of ";
  s.append(OutputLabel(output)).append("\n* Freq(Hz) SPL(dB) Phase(degrees)\n");
  for (size_t i = 0; i < kCurvePointCount; ++i) {
    s.append(Num(curve->freq[i])).append(" ").append(Num(curve->magnitude[i])).append(" ");
    s.append(Num(curve->phase[i] * kDegreesPerPhaseUnit)).append("\n");
  }
  return s;
}

}  // namespace rm::cli
