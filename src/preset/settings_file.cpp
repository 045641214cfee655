/*
 * Reads the window's settings file as plain text. UserSettingsFile builds the file's path from
 * environment variables for the platform. SettingsFileStore loads the file once when it is
 * constructed, or takes text through FromText, and parses it into a map from key to text. Only
 * lines inside the exact [config] section count. ReadNumber converts a stored text on each call,
 * and WriteNumber changes only the map in memory.
 */
#include "preset/settings_file.h"

#include <charconv>
#include <fstream>
#include <sstream>

namespace rm {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSettingsFileName = "pelvar.ini";
constexpr const char* kSection = "[config]";
// A settings file is a few lines; a larger one is not ours.
constexpr std::uintmax_t kMaxSettingsBytes = 1 << 20;

// Refuses a variable that is unset, empty or relative, so a path is never resolved against the
// current directory; the bytes are taken as UTF-8 through u8string.
std::optional<fs::path> AbsoluteFrom(const EnvironmentLookup& env, const char* name) {
  const auto value = env(name);
  if (!value || value->empty()) return std::nullopt;
  fs::path path(std::u8string(value->begin(), value->end()));
  if (!path.is_absolute()) return std::nullopt;
  return path;
}

std::string Trimmed(const std::string& s) {
  const size_t first = s.find_first_not_of(" \t\r");
  if (first == std::string::npos) return {};
  const size_t last = s.find_last_not_of(" \t\r");
  return s.substr(first, last - first + 1);
}

}  // namespace

std::optional<fs::path> UserSettingsFile(const EnvironmentLookup& env) {
  const fs::path app{std::string(kAppFolderName)};
#if defined(_WIN32)
  if (auto local = AbsoluteFrom(env, "LOCALAPPDATA")) return *local / app / kSettingsFileName;
  return std::nullopt;
#elif defined(__APPLE__)
  if (auto home = AbsoluteFrom(env, "HOME")) return *home / "Library" / "Preferences" / app / kSettingsFileName;
  return std::nullopt;
#else
  // XDG_CONFIG_HOME wins when it is set and absolute; otherwise HOME plus .config is tried.
  if (auto config = AbsoluteFrom(env, "XDG_CONFIG_HOME")) return *config / app / kSettingsFileName;
  if (auto home = AbsoluteFrom(env, "HOME")) return *home / ".config" / app / kSettingsFileName;
  return std::nullopt;
#endif
}

SettingsFileStore::SettingsFileStore(const fs::path& file) {
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(file, ec);
  // A missing file sets ec, and a file over 1 MiB is skipped; both leave values_ empty.
  if (ec || size > kMaxSettingsBytes) return;
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  Parse(text.str());
}

SettingsFileStore SettingsFileStore::FromText(const std::string& text) {
  SettingsFileStore store;
  store.Parse(text);
  return store;
}

void SettingsFileStore::Parse(const std::string& text) {
  std::istringstream lines(text);
  std::string line;
  bool inSection = false;
  while (std::getline(lines, line)) {
    line = Trimmed(line);
    if (line.empty() || line[0] == ';' || line[0] == '#') continue;
    if (line[0] == '[') {
      // Any other header, even [Config], ends the section until the next header.
      inSection = line == kSection;
      continue;
    }
    const size_t eq = line.find('=');
    if (!inSection || eq == std::string::npos) continue;
    // A later line with the same key overwrites the earlier one; "a = 5" stores key a with text 5.
    values_[Trimmed(line.substr(0, eq))] = Trimmed(line.substr(eq + 1));
  }
}

std::optional<int64_t> SettingsFileStore::ReadNumber(std::string_view key) const {
  const auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  const std::string& v = it->second;
  int64_t n = 0;
  const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
  // The whole text must be a number: "12" gives 12, while "12x", "+12", an empty value or one
  // beyond int64_t gives none.
  if (ec != std::errc() || end != v.data() + v.size()) return std::nullopt;
  return n;
}

void SettingsFileStore::WriteNumber(std::string_view key, int64_t value) {
  values_[std::string(key)] = std::to_string(value);
}

}  // namespace rm
