/*
 * Turns the time-alignment settings into "name = value" text and back, and keeps that text in the
 * data folder. AlignmentText writes the temperature with one decimal and each set distance with
 * four, numbered from 1. ParseAlignmentText reads the text line by line and refuses the whole of
 * it at the first line it cannot take. LoadAlignmentSettings reads the file and hands it to the
 * parser; SaveAlignmentSettings creates the folder and passes the text to WriteFileSafely.
 */
#include "preset/alignment_file.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <system_error>

namespace rm {
namespace {

constexpr std::string_view kTemperatureKey = "temperature_c";
constexpr std::string_view kOutputPrefix = "output.";

// Strips spaces and tabs at both ends and a carriage return at the end, so a file saved with CRLF
// line endings parses the same as one with LF.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// from_chars must use up the whole text, so "1.2m" and "" give none; infinity and NaN, which
// from_chars accepts, are refused by the isfinite check.
std::optional<double> Number(std::string_view s) {
  double v = 0.0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// The key's number is 1-based, as the window labels the outputs: "1" to kOutputCount are taken,
// and "0", "11" or "1a" are not.
std::optional<int> OutputNumber(std::string_view s) {
  int n = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  if (ec != std::errc() || end != s.data() + s.size() || n < 1 || n > kOutputCount) return std::nullopt;
  return n;
}

}  // namespace

std::string AlignmentText(const AlignmentSettings& settings) {
  char line[64];
  // The temperature keeps one decimal, so saving and loading again can move it by less than a
  // tenth of a degree.
  std::snprintf(line, sizeof line, "temperature_c = %.1f\n", settings.celsius);
  std::string text = line;
  for (int c = 0; c < kOutputCount; ++c) {
    // An output with no distance gets no line, and it reads back as none.
    if (const auto& d = settings.distanceM[static_cast<size_t>(c)]) {
      std::snprintf(line, sizeof line, "output.%d = %.4f\n", c + 1, *d);
      text += line;
    }
  }
  return text;
}

std::optional<AlignmentSettings> ParseAlignmentText(std::string_view text) {
  // Over-long text is refused before any line is read.
  if (text.size() > kMaxAlignmentFileBytes) return std::nullopt;
  AlignmentSettings settings;
  while (!text.empty()) {
    const size_t eol = text.find('\n');
    const std::string_view line = Trim(text.substr(0, eol));
    // A last line with no newline is taken whole, because substr with npos runs to the end; the
    // text is then emptied and the loop ends.
    text = eol == std::string_view::npos ? std::string_view{} : text.substr(eol + 1);
    // Blank lines, and lines that begin with '#' after trimming, are skipped.
    if (line.empty() || line.front() == '#') continue;
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) return std::nullopt;
    const std::string_view key = Trim(line.substr(0, eq));
    const std::optional<double> value = Number(Trim(line.substr(eq + 1)));
    if (!value) return std::nullopt;
    if (key == kTemperatureKey) {
      if (*value < kMinAirCelsius || *value > kMaxAirCelsius) return std::nullopt;
      settings.celsius = *value;
    } else if (key.starts_with(kOutputPrefix)) {
      const std::optional<int> n = OutputNumber(key.substr(kOutputPrefix.size()));
      if (!n || *value < kMinAlignDistanceM || *value > kMaxAlignDistanceM) return std::nullopt;
      // When a key appears twice, the later line wins.
      settings.distanceM[static_cast<size_t>(*n - 1)] = *value;
    } else {
      return std::nullopt;
    }
  }
  // A key that never appears keeps its default, so empty text gives the default temperature and no
  // distances.
  return settings;
}

std::optional<AlignmentSettings> LoadAlignmentSettings(const std::filesystem::path& dataFolder) {
  std::ifstream in(dataFolder / std::string(kAlignmentFileName), std::ios::binary);
  if (!in) return std::nullopt;
  // The buffer is one byte larger than the limit. A file longer than the limit therefore fills it,
  // and gcount reports limit + 1, which the parser refuses.
  std::string text(kMaxAlignmentFileBytes + 1, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<size_t>(in.gcount()));
  return ParseAlignmentText(text);
}

WriteResult SaveAlignmentSettings(const std::filesystem::path& dataFolder, const AlignmentSettings& settings,
                                  FileOps& ops) {
  std::error_code ec;
  std::filesystem::create_directories(dataFolder, ec);
  // The folder is created first because WriteFileSafely writes only the file.
  if (ec) return WriteResult::Failed(WriteStep::Create, ec.value(), "cannot create " + PathText(dataFolder));
  return WriteFileSafely(dataFolder / std::string(kAlignmentFileName), AlignmentText(settings), ops);
}

}  // namespace rm
