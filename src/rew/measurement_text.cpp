/*
 * Reads measurement text into a Measurement and interpolates levels from it. ReadMeasurement
 * splits the text into trimmed lines, takes the column separator from the first data line and the
 * decimal mark from all data lines, then checks each data line's column count, numbers and
 * strictly rising positive frequency. The first bad line ends the read with a message ending
 * "Nothing was changed."; LevelAt reads the accepted points.
 */
#include "rew/measurement_text.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "rew/rew_number.h"

namespace rm::rew {
namespace {

constexpr size_t kMaxLine = 512;

// Output longer than the 200-byte buffer is cut; quoted fields are capped at 40 characters so
// messages stay within it.
std::string Printf(const char* fmt, auto... args) {
  char buf[200];
  std::snprintf(buf, sizeof buf, fmt, args...);
  return buf;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

bool IsComment(std::string_view line) {
  return line.empty() || line[0] == '*' || line[0] == '#' || line.starts_with("//");
}

// With ' ', runs of whitespace, tabs included, form one gap and no field is empty; with another
// separator each gap counts, so "100;;5" gives three fields and the empty middle one later fails
// as a number.
std::vector<std::string_view> Split(std::string_view line, char separator) {
  std::vector<std::string_view> out;
  if (separator == ' ') {
    size_t i = 0;
    while (i < line.size()) {
      while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
      const size_t start = i;
      while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
      if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
  }
  size_t start = 0;
  while (true) {
    const size_t end = line.find(separator, start);
    out.push_back(Trim(line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start)));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return out;
}

// A line is data when its first field is a number with nothing glued to it.
bool StartsWithNumber(std::string_view line) {
  const std::string_view t = Trim(line);
  // Only the first character is checked, so a line such as "- x" counts as data here and fails
  // later as a number.
  return !t.empty() && (std::isdigit(static_cast<unsigned char>(t[0])) || t[0] == '-' || t[0] == '+' || t[0] == '.');
}

std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> out;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    // Trimming also drops the '\r' of Windows line ends.
    out.push_back(Trim(text.substr(pos, end - pos)));
    pos = end + 1;
  }
  return out;
}

}  // namespace

MeasurementRead ReadMeasurement(std::string_view text) {
  MeasurementRead out;
  // Each failure clears the partial measurement and adds the same closing sentence, so an error
  // never comes with points.
  const auto fail = [&out](std::string why) {
    out.error = std::move(why) + " Nothing was changed.";
    out.measurement = {};
    return out;
  };
  if (text.size() > kMaxMeasurementBytes) {
    return fail(Printf("The measurement file is larger than %zu MB.", kMaxMeasurementBytes / (1024 * 1024)));
  }
  const std::vector<std::string_view> lines = Lines(text);
  // The layout comes from the first data line: ';' or tab or spaces between columns, else ','.
  char separator = 0;
  for (std::string_view l : lines) {
    if (IsComment(l) || !StartsWithNumber(l)) continue;
    if (l.find(';') != std::string_view::npos) separator = ';';
    else if (l.find('\t') != std::string_view::npos) separator = '\t';
    else if (Split(l, ' ').size() >= 2) separator = ' ';
    else separator = ',';
    break;
  }
  if (separator == 0) return fail("This is no measurement: no line holds a frequency and a level.");
  // Tab becomes ' ' because the whitespace split already treats tabs as gaps.
  if (separator == '\t') separator = ' ';
  DecimalMark mark = DecimalMark::kPoint;
  // With ',' between columns a comma cannot be a decimal mark; otherwise one comma in any data
  // line, as in "100 -3,5", makes the whole file read with decimal commas.
  if (separator != ',') {
    for (std::string_view l : lines) {
      if (!IsComment(l) && StartsWithNumber(l) && l.find(',') != std::string_view::npos) mark = DecimalMark::kComma;
    }
  }
  bool dataStarted = false;
  size_t columns = 0;
  Measurement& m = out.measurement;
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string_view l = lines[i];
    const int lineNo = static_cast<int>(i) + 1;
    if (IsComment(l)) continue;
    if (!StartsWithNumber(l)) {
      // Header lines are skipped only before the first data line; after it any non-number line
      // ends the read.
      if (!dataStarted) continue;  // a header line before the data
      return fail(Printf("Line %d is not \"frequency, level[, phase]\".", lineNo));
    }
    if (l.size() > kMaxLine) return fail(Printf("Line %d is too long.", lineNo));
    const std::vector<std::string_view> fields = Split(l, separator);
    if (fields.size() < 2 || fields.size() > 3) {
      return fail(Printf("Line %d has %zu columns; a measurement has 2 or 3.", lineNo, fields.size()));
    }
    // The first data line fixes the column count for every later one.
    if (dataStarted && fields.size() != columns)
      return fail(Printf("Line %d has a different number of columns.", lineNo));
    columns = fields.size();
    dataStarted = true;
    double v[3] = {0, 0, 0};
    for (size_t k = 0; k < fields.size(); ++k) {
      const RewNumber n = ReadRewNumber(fields[k], mark);
      if (!n.value || !n.unit.empty()) {
        return fail(Printf("Line %d: \"%.*s\" is not a number.", lineNo,
                           static_cast<int>(std::min<size_t>(fields[k].size(), 40)), fields[k].data()));
      }
      v[k] = *n.value;
    }
    // The negated comparisons also refuse a NaN frequency.
    if (!(v[0] > 0)) return fail(Printf("Line %d: the frequency must be above 0 Hz.", lineNo));
    if (!m.freq.empty() && !(v[0] > m.freq.back())) {
      return fail(Printf("Line %d: frequencies must increase from line to line.", lineNo));
    }
    m.freq.push_back(v[0]);
    m.spl.push_back(v[1]);
    if (columns == 3) m.phase.push_back(v[2]);
  }
  if (m.freq.size() < kMinMeasurementPoints) {
    return fail(
        Printf("The measurement has %zu points; at least %zu are needed.", m.freq.size(), kMinMeasurementPoints));
  }
  return out;
}

double LevelAt(const Measurement& m, double hz) {
  // An empty measurement reads as 0 dB everywhere.
  if (m.freq.empty()) return 0.0;
  if (hz <= m.freq.front()) return m.spl.front();
  if (hz >= m.freq.back()) return m.spl.back();
  // hz lies strictly between the ends here, so hi falls in 1..size-1; between 100 Hz at 0 dB and
  // 1000 Hz at 10 dB, 316.2 Hz gives t = 0.5 and 5 dB.
  const size_t hi = static_cast<size_t>(std::upper_bound(m.freq.begin(), m.freq.end(), hz) - m.freq.begin());
  const size_t lo = hi - 1;
  const double t = std::log(hz / m.freq[lo]) / std::log(m.freq[hi] / m.freq[lo]);
  return m.spl[lo] + t * (m.spl[hi] - m.spl[lo]);
}

}  // namespace rm::rew
