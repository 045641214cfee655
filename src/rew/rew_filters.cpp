#include "rew/rew_filters.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "rew/rew_number.h"

namespace rm::rew {
namespace {

// Lines longer than this are no REW filter line and are not tokenised.
constexpr size_t kMaxLine = 512;
constexpr int kMaxFilterNumber = 999;

std::string Printf(const char* fmt, auto... args) {
  char buf[160];
  std::snprintf(buf, sizeof buf, fmt, args...);
  return buf;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::vector<std::string_view> Tokens(std::string_view line) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    const size_t start = i;
    while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    if (i > start) out.push_back(line.substr(start, i - start));
  }
  return out;
}

bool IsKey(std::string_view t) {
  return EqualNoCase(t, "Fc") || EqualNoCase(t, "Gain") || EqualNoCase(t, "Q") || EqualNoCase(t, "BW") ||
         EqualNoCase(t, "BW/60") || EqualNoCase(t, "T60");
}

struct FilterLine {
  int number = 0;
  bool on = false;
  std::string type;
  std::optional<double> fc, gain, q;
};

// "Filter 12:" (or "Filter 12 :") then ON/OFF, the type words and the key/value pairs.
std::optional<FilterLine> ParseFilterLine(std::string_view line) {
  if (line.size() > kMaxLine) return std::nullopt;
  const std::vector<std::string_view> t = Tokens(line);
  if (t.size() < 3 || !EqualNoCase(t[0], "Filter")) return std::nullopt;
  size_t i = 1;
  std::string_view rest;
  const std::optional<double> n = ParseRewNumber(t[i], &rest);
  if (!n || *n < 1 || *n > kMaxFilterNumber || *n != std::floor(*n)) return std::nullopt;
  if (rest.empty() && i + 1 < t.size() && t[i + 1] == ":") {
    ++i;
  } else if (rest != ":") {
    return std::nullopt;
  }
  ++i;
  FilterLine f;
  f.number = static_cast<int>(*n);
  if (i >= t.size()) return std::nullopt;
  if (EqualNoCase(t[i], "ON")) f.on = true;
  else if (!EqualNoCase(t[i], "OFF")) return std::nullopt;
  ++i;
  for (; i < t.size() && !IsKey(t[i]); ++i) f.type += (f.type.empty() ? "" : " ") + std::string(t[i]);
  while (i < t.size()) {
    const std::string_view key = t[i++];
    if (i >= t.size()) break;
    std::string_view unit;
    const std::optional<double> v = ParseRewNumber(t[i++], &unit);
    if (unit.empty() && i < t.size() && !IsKey(t[i]) && !ParseRewNumber(t[i])) unit = t[i++];
    if (!v) continue;
    if (EqualNoCase(key, "Fc")) f.fc = EqualNoCase(unit, "kHz") ? *v * 1000.0 : *v;
    else if (EqualNoCase(key, "Gain")) f.gain = v;
    else if (EqualNoCase(key, "Q")) f.q = v;
  }
  return f;
}

// The value limited to [lo, hi]; a message when it had to be.
// `format` writes one value with its unit, for the message ("Q 12.00 limited to 9.00").
double Limit(double v, double lo, double hi, const char* name, const char* format, const std::string& label,
             std::vector<std::string>& limited) {
  const double out = std::clamp(v, lo, hi);
  if (out != v) limited.push_back(label + name + " " + Printf(format, v) + " limited to " + Printf(format, out));
  return out;
}

std::optional<int> BandTypeOf(std::string_view rewType) {
  if (EqualNoCase(rewType, "PK")) return kBandTypePeakingCode;
  if (EqualNoCase(rewType, "AP")) return kBandTypeAllpassCode;
  return std::nullopt;
}

}  // namespace

RewExport WriteRewFilters(std::span<const EqBand> bands, std::string_view title) {
  RewExport out;
  out.text = "Filter Settings file\n\nNotes: " + std::string(title) + "\n\nEqualiser: Generic\n";
  for (size_t i = 0; i < bands.size(); ++i) {
    const EqBand& b = bands[i];
    const int n = static_cast<int>(i) + 1;
    const char* state = b.enable == 1 ? "ON" : "OFF";
    if (b.type == kBandTypePeakingCode) {
      out.text += Printf("Filter %2d: %s  PK  Fc  %d Hz  Gain  %.1f dB  Q  %.2f\n", n, state, b.freq,
                         static_cast<double>(b.eqGain), static_cast<double>(b.eqFactor));
    } else if (b.type == kBandTypeAllpassCode) {
      out.text += Printf("Filter %2d: %s  AP  Fc  %d Hz  Q  %.2f\n", n, state, b.freq, static_cast<double>(b.eqFactor));
    } else {
      out.skipped.push_back(Printf("Band %d: type %d has no REW filter type", n, static_cast<int>(b.type)));
    }
  }
  return out;
}

RewImport ReadRewFilters(std::string_view text, int bandCount) {
  RewImport in;
  in.bands.assign(static_cast<size_t>(std::max(bandCount, 0)), std::nullopt);
  int taken = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    const std::optional<FilterLine> f = ParseFilterLine(text.substr(pos, end - pos));
    pos = end + 1;
    if (!f) continue;
    ++in.filterLines;
    const std::string name = Printf("Filter %d (%s)", f->number, f->type.empty() ? "?" : f->type.c_str());
    if (EqualNoCase(f->type, "None")) continue;
    const std::optional<int> type = BandTypeOf(f->type);
    if (!type) {
      in.skipped.push_back(name + ": no matching band type");
      continue;
    }
    if (f->number > bandCount) {
      in.skipped.push_back(name + Printf(": beyond the output's %d bands", bandCount));
      continue;
    }
    std::optional<EqBand>& slot = in.bands[static_cast<size_t>(f->number - 1)];
    if (slot) {
      in.skipped.push_back(name + ": repeats an earlier filter of that number");
      continue;
    }
    const bool peaking = *type == kBandTypePeakingCode;
    if (!f->fc || !f->q || (peaking && !f->gain)) {
      in.skipped.push_back(name + (peaking ? ": needs Fc, Gain and Q" : ": needs Fc and Q"));
      continue;
    }
    const std::string label = Printf("Filter %d: ", f->number);
    EqBand b;
    b.type = static_cast<uint8_t>(*type);
    b.enable = f->on ? 1 : 0;
    // Whole hertz and tenths of a dB, as the device holds them; Q to the two decimals the text keeps.
    const double fc = std::round(std::clamp(*f->fc, -1e9, 1e9));
    b.freq = static_cast<int32_t>(Limit(fc, kBandMinFreq, kBandMaxFreq, "Fc", "%.0f Hz", label, in.limited));
    const double q = std::round(std::clamp(*f->q, -1e6, 1e6) * 100.0) / 100.0;
    b.eqFactor = static_cast<float>(Limit(q, kBandMinQ, kBandMaxQ, "Q", "%.2f", label, in.limited));
    if (peaking) {
      const double g = std::round(std::clamp(*f->gain, -1e6, 1e6) * 10.0) / 10.0;
      b.eqGain = static_cast<float>(Limit(g, kBandMinGainDb, kBandMaxGainDb, "gain", "%.1f dB", label, in.limited));
    } else {
      b.eqGain = 0.0f;
    }
    slot = b;
    ++taken;
  }
  if (in.filterLines == 0) {
    in.error = "This is not REW filter text: it has no line such as \"Filter  1: ON  PK  Fc  1000 Hz  Gain  -3.0 dB  "
               "Q  1.41\". Nothing was changed.";
  } else if (taken == 0) {
    in.error = Printf("None of the %d REW filters can be used. Nothing was changed.", in.filterLines);
  }
  if (in.error) in.bands.clear();
  return in;
}

std::string DescribeImport(const RewImport& import) {
  if (import.error) return *import.error;
  const auto taken = std::count_if(import.bands.begin(), import.bands.end(), [](const auto& b) { return b.has_value(); });
  std::string out = Printf("%d filters imported.", static_cast<int>(taken));
  if (!import.skipped.empty()) {
    out += "\nSkipped:";
    for (const std::string& s : import.skipped) out += "\n  " + s;
  }
  if (!import.limited.empty()) {
    out += "\nLimited to the band's range:";
    for (const std::string& s : import.limited) out += "\n  " + s;
  }
  return out;
}

}  // namespace rm::rew
