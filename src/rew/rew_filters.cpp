/*
 * Converts between amplifier bands and REW filter text. WriteRewFilters prints one "Filter n:"
 * line per peaking or allpass band. ReadRewFilters parses REW's "Filter n: ON PK Fc ... Gain ... Q
 * ..." lines or a table with a header row, decides the decimal mark from the gain values, and
 * gives each filter a band slot in file order. It snaps the values to the band grid and records
 * what was skipped, limited, rounded or read differently; ImportQuestion and DescribeImport turn
 * that record into text for the user.
 */
#include "rew/rew_filters.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "model/profile/band_grid.h"
#include "rew/rew_number.h"

namespace rm::rew {
namespace {

// Lines longer than this are no REW filter line and are not tokenised.
constexpr size_t kMaxLine = 512;
// Filter numbers outside 1..999 or with a fraction make the line no filter at all.
constexpr int kMaxFilterNumber = 999;

std::string Printf(const char* fmt, auto... args) {
  char buf[200];
  std::snprintf(buf, sizeof buf, fmt, args...);
  return buf;
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Whitespace-separated tokens; with `tabs`, tab-separated ones (a table cell may hold a space).
std::vector<std::string_view> Tokens(std::string_view line, bool tabs = false) {
  std::vector<std::string_view> out;
  // Without tabs every whitespace character separates; with tabs only the tab does and each cell
  // is trimmed, so "Peak EQ" stays one cell.
  const auto sep = [tabs](char c) { return tabs ? c == '\t' : std::isspace(static_cast<unsigned char>(c)) != 0; };
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && sep(line[i])) ++i;
    const size_t start = i;
    while (i < line.size() && !sep(line[i])) ++i;
    std::string_view t = line.substr(start, i - start);
    while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back()))) t.remove_suffix(1);
    while (!t.empty() && std::isspace(static_cast<unsigned char>(t.front()))) t.remove_prefix(1);
    if (!t.empty()) out.push_back(t);
  }
  return out;
}

std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> out;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    // Only a trailing '\r' is removed; lines are not trimmed, so the length limit counts leading
    // spaces.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    out.push_back(line);
    pos = end + 1;
  }
  return out;
}

bool IsKey(std::string_view t) {
  return EqualNoCase(t, "Fc") || EqualNoCase(t, "Gain") || EqualNoCase(t, "Q") || EqualNoCase(t, "BW") ||
         EqualNoCase(t, "BW/60") || EqualNoCase(t, "T60");
}

// One filter as written, before it is given a band.
struct RawFilter {
  int line = 0;  // 1-based line in the file
  int number = 0;
  bool on = false;
  std::string type;
  std::optional<double> fc, gain, q;
  std::string malformed;  // the token that could not be read as a number
};

// The filter-line layout: "Filter 12:" (or "Filter 12 :") then ON/OFF, the type words and the
// key/value pairs.
bool IsFilterLine(const std::vector<std::string_view>& t) { return t.size() >= 3 && EqualNoCase(t[0], "Filter"); }

// "Filter 3: ON PK Fc 1.5 kHz Gain -3.0 dB Q 1.41" gives number 3, on, type "PK", fc 1500, gain -3
// and q 1.41.
std::optional<RawFilter> ParseFilterLine(const std::vector<std::string_view>& t, DecimalMark mark) {
  if (!IsFilterLine(t)) return std::nullopt;
  size_t i = 1;
  std::string_view rest;
  // Read with a point mark and the rest kept: "12:" leaves ":", and "12" followed by a separate
  // ":" token is taken too.
  const std::optional<double> n = ParseRewNumber(t[i], DecimalMark::kPoint, &rest);
  if (!n || *n < 1 || *n > kMaxFilterNumber || *n != std::floor(*n)) return std::nullopt;
  if (rest.empty() && i + 1 < t.size() && t[i + 1] == ":") {
    ++i;
  } else if (rest != ":") {
    return std::nullopt;
  }
  ++i;
  RawFilter f;
  f.number = static_cast<int>(*n);
  if (i >= t.size()) return std::nullopt;
  if (EqualNoCase(t[i], "ON")) f.on = true;
  else if (!EqualNoCase(t[i], "OFF")) return std::nullopt;
  ++i;
  // Every word before the first key joins the type, so a type of two words stays one string for
  // BandTypeOf to judge.
  for (; i < t.size() && !IsKey(t[i]); ++i) {
    if (!f.type.empty()) f.type += ' ';
    f.type.append(t[i]);
  }
  while (i < t.size()) {
    const std::string_view key = t[i++];
    if (i >= t.size()) break;
    const std::string_view token = t[i++];
    const RewNumber v = ReadRewNumber(token, mark);
    std::string_view unit = v.unit;
    // A unit comes from the next token only when it is neither a key nor a number; "kHz"
    // multiplies Fc by 1000, other units are ignored.
    if (unit.empty() && i < t.size() && !IsKey(t[i]) && !ReadRewNumber(t[i], mark).value) unit = t[i++];
    // Keys other than Fc, Gain and Q are read and dropped, a malformed number under them is not
    // reported, and only the first malformed wanted value is kept.
    const bool wanted = EqualNoCase(key, "Fc") || EqualNoCase(key, "Gain") || EqualNoCase(key, "Q");
    if (wanted && v.malformed && f.malformed.empty()) f.malformed = token;
    if (!v.value) continue;
    if (EqualNoCase(key, "Fc")) f.fc = EqualNoCase(unit, "kHz") ? *v.value * 1000.0 : *v.value;
    else if (EqualNoCase(key, "Gain")) f.gain = v.value;
    else if (EqualNoCase(key, "Q")) f.q = v.value;
  }
  return f;
}

// The table layout: column positions taken from its header line.
struct TableColumns {
  int number = -1, enabled = -1, type = -1, freq = -1, gain = -1, q = -1;
  bool tabs = false;
};

// A line is the header when it names Number, Type, Frequency(Hz), Gain(dB) and Q, with Enabled
// optional; a tab anywhere in it makes every row tab-separated.
std::optional<TableColumns> TableHeader(std::string_view line) {
  TableColumns c;
  c.tabs = line.find('\t') != std::string_view::npos;
  const std::vector<std::string_view> t = Tokens(line, c.tabs);
  for (size_t i = 0; i < t.size(); ++i) {
    const int k = static_cast<int>(i);
    if (EqualNoCase(t[i], "Number")) c.number = k;
    else if (EqualNoCase(t[i], "Enabled")) c.enabled = k;
    else if (EqualNoCase(t[i], "Type")) c.type = k;
    else if (EqualNoCase(t[i], "Frequency(Hz)")) c.freq = k;
    else if (EqualNoCase(t[i], "Gain(dB)")) c.gain = k;
    else if (EqualNoCase(t[i], "Q")) c.q = k;
  }
  if (c.number < 0 || c.type < 0 || c.freq < 0 || c.gain < 0 || c.q < 0) return std::nullopt;
  return c;
}

// A missing column or short row gives an empty cell instead of reading past the row.
std::string_view Cell(const std::vector<std::string_view>& t, int i) {
  return i >= 0 && static_cast<size_t>(i) < t.size() ? t[static_cast<size_t>(i)] : std::string_view{};
}

bool IsTrue(std::string_view s) {
  return EqualNoCase(s, "true") || EqualNoCase(s, "on") || EqualNoCase(s, "yes") || s == "1";
}

std::optional<RawFilter> ParseTableRow(const std::vector<std::string_view>& t, const TableColumns& c,
                                       DecimalMark mark) {
  const std::optional<double> n = ParseRewNumber(Cell(t, c.number), DecimalMark::kPoint);
  if (!n || *n < 1 || *n > kMaxFilterNumber || *n != std::floor(*n)) return std::nullopt;
  RawFilter f;
  f.number = static_cast<int>(*n);
  // Without an Enabled column every row is on.
  f.on = c.enabled < 0 || IsTrue(Cell(t, c.enabled));
  f.type = std::string(Cell(t, c.type));
  const auto value = [&](int column, std::optional<double>& out) {
    const std::string_view cell = Cell(t, column);
    const RewNumber v = ReadRewNumber(cell, mark);
    if (v.malformed && f.malformed.empty()) f.malformed = cell;
    out = v.value;
  };
  value(c.freq, f.fc);
  value(c.gain, f.gain);
  value(c.q, f.q);
  return f;
}

// The filters of either layout, in file order, with the decimal mark the file uses.
struct Parsed {
  std::vector<RawFilter> filters;
  DecimalMark mark = DecimalMark::kPoint;
};

// Two passes: the first gathers gain tokens for DecimalMarkOf, the second parses with the mark
// found, so a gain such as "-3,5" decides how every other number is read.
Parsed ParseFilters(std::string_view text) {
  const std::vector<std::string_view> lines = Lines(text);
  std::optional<TableColumns> table;
  size_t firstRow = 0;
  // The first header line within the length limit makes the whole file a table; rows start right
  // after it and no filter lines are looked for.
  for (size_t i = 0; i < lines.size() && !table; ++i) {
    if (lines[i].size() <= kMaxLine && (table = TableHeader(lines[i]))) firstRow = i + 1;
  }
  // The gains decide the mark; they are the one value REW always writes with decimals.
  std::vector<std::string_view> gains;
  for (size_t i = table ? firstRow : 0; i < lines.size(); ++i) {
    if (lines[i].size() > kMaxLine) continue;
    const std::vector<std::string_view> t = Tokens(lines[i], table && table->tabs);
    if (table) {
      // Only rows whose Number cell is numeric give their gain.
      if (ParseRewNumber(Cell(t, table->number))) gains.push_back(Cell(t, table->gain));
      continue;
    }
    if (!IsFilterLine(t)) continue;
    for (size_t k = 0; k + 1 < t.size(); ++k) {
      if (EqualNoCase(t[k], "Gain")) gains.push_back(t[k + 1]);
    }
  }
  Parsed out;
  out.mark = DecimalMarkOf(gains);
  for (size_t i = table ? firstRow : 0; i < lines.size(); ++i) {
    if (lines[i].size() > kMaxLine) continue;
    const std::vector<std::string_view> t = Tokens(lines[i], table && table->tabs);
    std::optional<RawFilter> f = table ? ParseTableRow(t, *table, out.mark) : ParseFilterLine(t, out.mark);
    if (!f) continue;
    f->line = static_cast<int>(i) + 1;
    out.filters.push_back(std::move(*f));
  }
  return out;
}

std::optional<int> BandTypeOf(std::string_view rewType) {
  if (EqualNoCase(rewType, "PK") || EqualNoCase(rewType, "Modal")) return kBandTypePeakingCode;
  if (EqualNoCase(rewType, "AP")) return kBandTypeAllpassCode;
  return std::nullopt;
}

// Puts one value on its grid and says what happened to it.
class ValueReport {
 public:
  ValueReport(RewImport& in, std::string label) : in_(in), label_(std::move(label)) {}
  // Returns snapped unchanged and only reports: out-of-range values as limited, others as rounded
  // when they moved by more than a millionth of their size, at least 1e-6; 1000 snapped to
  // 1000.0005 moves 0.0005, under the 0.001 allowed, and is not reported.
  double Take(double v, double snapped, double lo, double hi, const char* name, const char* unit,
              const char* snappedFormat) {
    const std::string was = Printf("%s %.6g%s", name, v, unit);
    const std::string now = Printf(snappedFormat, snapped) + unit;
    if (v < lo || v > hi) in_.limited.push_back(label_ + was + " limited to " + now);
    else if (std::abs(v - snapped) > 1e-6 * std::max(1.0, std::abs(v)))
      in_.rounded.push_back(label_ + was + " rounded to " + now);
    return snapped;
  }

 private:
  RewImport& in_;
  std::string label_;
};

}  // namespace

// Bands are numbered from 1 in span order, so a skipped band leaves a gap in the numbers; enable 1
// writes ON and any other value OFF, as in "Filter  1: ON  PK  Fc  1000 Hz  Gain  -3.0 dB  Q
// 1.41".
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
  // One empty entry per band of the output, none for a negative count; entries the file does not
  // set stay empty.
  in.bands.assign(static_cast<size_t>(std::max(bandCount, 0)), std::nullopt);
  const Parsed parsed = ParseFilters(text);
  if (parsed.mark == DecimalMark::kComma) {
    in.notes.push_back("Numbers read with a decimal comma; dots and spaces inside them group thousands.");
  }
  int lastSlot = 0;
  for (const RawFilter& f : parsed.filters) {
    ++in.filterLines;
    // File order: a number not beyond the previous line's slot continues after it.
    const int slot = f.number > lastSlot ? f.number : lastSlot + 1;
    if (slot != f.number) {
      in.notes.push_back(
          Printf("Line %d: filter %d follows filter slot %d, taken as filter %d", f.line, f.number, lastSlot, slot));
    }
    lastSlot = slot;
    const std::string name = Printf("Line %d, filter %d (%s)", f.line, slot, f.type.empty() ? "?" : f.type.c_str());
    // A "None" filter passes without a message but still counts as a filter line and uses its
    // slot.
    if (EqualNoCase(f.type, "None")) continue;
    // Checks run in this order: malformed number, unknown type, slot beyond the bands, missing
    // values; each failing filter is listed once under Skipped.
    if (!f.malformed.empty()) {
      in.skipped.push_back(name + ": malformed number \"" + f.malformed + "\"" +
                           (parsed.mark == DecimalMark::kPoint ? " (the gains use a decimal point)" : ""));
      continue;
    }
    const std::optional<int> type = BandTypeOf(f.type);
    if (!type) {
      in.skipped.push_back(name + ": no matching band type");
      continue;
    }
    if (slot > bandCount) {
      in.skipped.push_back(name + Printf(": beyond the output's %d bands", bandCount));
      continue;
    }
    const bool peaking = *type == kBandTypePeakingCode;
    if (!f.fc || !f.q || (peaking && !f.gain)) {
      in.skipped.push_back(name + (peaking ? ": needs Fc, Gain and Q" : ": needs Fc and Q"));
      continue;
    }
    if (EqualNoCase(f.type, "Modal")) in.notes.push_back(name + ": Modal filter taken as peaking");
    ValueReport report(in, Printf("Line %d, filter %d: ", f.line, slot));
    EqBand b;
    b.type = static_cast<uint8_t>(*type);
    b.enable = f.on ? 1 : 0;
    // The band takes the Snap values; Take only compares the file's value with the grid to report
    // the change.
    b.freq = SnapFreq(*f.fc);
    report.Take(*f.fc, b.freq, kBandMinFreq, kBandMaxFreq, "Fc", " Hz", "%.0f");
    b.eqFactor = SnapQ(*f.q);
    report.Take(*f.q, SnapToStep(*f.q, kBandQStep, kBandMinQ, kBandMaxQ), kBandMinQ, kBandMaxQ, "Q", "", "%.1f");
    if (peaking) {
      b.eqGain = SnapGain(*f.gain);
      report.Take(*f.gain, SnapToStep(*f.gain, kBandGainStep, kBandMinGainDb, kBandMaxGainDb), kBandMinGainDb,
                  kBandMaxGainDb, "gain", " dB", "%.1f");
    }
    in.bands[static_cast<size_t>(slot - 1)] = b;
    ++in.taken;
  }
  // With no filter line, or none usable, the import fails and bands is emptied; the error for
  // unusable filters lists each skip reason.
  if (in.filterLines == 0) {
    in.error =
        "This is not REW filter text: it has no line such as \"Filter  1: ON  PK  Fc  1000 Hz  Gain  -3.0 dB  "
        "Q  1.41\". Nothing was changed.";
  } else if (in.taken == 0) {
    in.error = Printf("None of the %d REW filters can be used. Nothing was changed.", in.filterLines);
    for (const std::string& s : in.skipped) *in.error += "\n  " + s;
  }
  if (in.error) in.bands.clear();
  return in;
}

namespace {

// A section without lines is left out, heading included.
void AppendSection(std::string& out, const char* title, const std::vector<std::string>& lines) {
  if (lines.empty()) return;
  out += "\n";
  out += title;
  for (const std::string& s : lines) out += "\n  " + s;
}

void AppendDetails(std::string& out, const RewImport& import) {
  AppendSection(out, "Skipped:", import.skipped);
  AppendSection(out, "Limited to the band's range:", import.limited);
  AppendSection(out, "Rounded to the amplifier's steps:", import.rounded);
  AppendSection(out, "Read as:", import.notes);
}

}  // namespace

std::string ImportQuestion(const RewImport& import) {
  if (import.error) return *import.error;
  // 12 taken with 3 rounded and 1 skipped gives "Import 12 filters? 3 rounded, 1 skipped:"
  // followed by the sections.
  std::string out = Printf("Import %d filters?", import.taken);
  std::vector<std::string> counts;
  if (!import.rounded.empty()) counts.push_back(Printf("%d rounded", static_cast<int>(import.rounded.size())));
  if (!import.limited.empty()) counts.push_back(Printf("%d limited", static_cast<int>(import.limited.size())));
  if (!import.skipped.empty()) counts.push_back(Printf("%d skipped", static_cast<int>(import.skipped.size())));
  for (size_t i = 0; i < counts.size(); ++i) out += (i == 0 ? " " : ", ") + counts[i];
  if (!counts.empty()) out += ":";
  AppendDetails(out, import);
  return out;
}

std::string DescribeImport(const RewImport& import) {
  // A failed import shows only its error, here as in ImportQuestion.
  if (import.error) return *import.error;
  std::string out = Printf("%d filters imported.", import.taken);
  AppendDetails(out, import);
  return out;
}

}  // namespace rm::rew
