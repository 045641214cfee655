/*
 * Finds the per-user data folder from the environment, names backups after the local time, and
 * writes them into "backups/" without replacing an earlier backup from the same second.
 * ListBackups picks out only the names BackupOrder recognises and sorts them newest first;
 * PruneBackups removes everything past the newest `keep` entries of that list.
 */
#include "preset/backup.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <system_error>

#include "base/log.h"
#include "preset/preset_file.h"

namespace rm {

namespace fs = std::filesystem;

namespace {

// The text is taken as UTF-8 bytes through u8string, so a folder name outside ASCII is not read in
// the local code page.
fs::path PathFromUtf8(const std::string& text) { return fs::path(std::u8string(text.begin(), text.end())); }

// Only absolute values count; a relative one would depend on the current folder.
std::optional<fs::path> AbsoluteFrom(const EnvironmentLookup& env, const char* name) {
  // An empty value counts the same as an unset one.
  const auto value = env(name);
  if (!value || value->empty()) return std::nullopt;
  fs::path path = PathFromUtf8(*value);
  if (!path.is_absolute()) return std::nullopt;
  return path;
}

// Backups kept within one second before giving up on a free name.
constexpr int kSameSecondBackups = 100;

// "whole-YYYYMMDD-HHMMSS[-N].wpf" as (time digits, N); none for any other name.
std::optional<std::pair<std::string, int>> BackupOrder(const std::string& name) {
  constexpr std::string_view kPrefix = "whole-";
  constexpr std::string_view kSuffix = ".wpf";
  constexpr size_t kTimeLength = 15;  // YYYYMMDD-HHMMSS
  // The shortest accepted name is 6 + 15 + 4 = 25 characters, which is a name without "-N".
  if (name.size() < kPrefix.size() + kTimeLength + kSuffix.size()) return std::nullopt;
  if (name.compare(0, kPrefix.size(), kPrefix) != 0) return std::nullopt;
  if (name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) != 0) return std::nullopt;
  const std::string time = name.substr(kPrefix.size(), kTimeLength);
  for (size_t i = 0; i < time.size(); ++i) {
    // Position 8 of the time part must be '-', and every other position a digit.
    const bool dash = i == 8;
    if (dash ? time[i] != '-' : (time[i] < '0' || time[i] > '9')) return std::nullopt;
  }
  const std::string rest =
      name.substr(kPrefix.size() + kTimeLength, name.size() - kPrefix.size() - kTimeLength - kSuffix.size());
  // A name with no suffix counts as N = 1, so it sorts below "-2" from the same second.
  if (rest.empty()) return std::pair{time, 1};
  // The suffix is "-" followed by one to three digits, so N read from a name ranges from 0 to 999.
  if (rest.size() < 2 || rest.size() > 4 || rest[0] != '-') return std::nullopt;
  int n = 0;
  for (size_t i = 1; i < rest.size(); ++i) {
    if (rest[i] < '0' || rest[i] > '9') return std::nullopt;
    n = n * 10 + (rest[i] - '0');
  }
  return std::pair{time, n};
}

}  // namespace

LocalDateTime SystemLocalTime() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
#ifdef _WIN32
  localtime_s(&tm, &now);
#else
  localtime_r(&now, &tm);
#endif
  // tm_year counts from 1900 and tm_mon from 0, hence the adjustments.
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

std::optional<std::string> SystemEnvironment(const char* name) {
#ifdef _WIN32
  // The wide form keeps names outside the ANSI code page.
  const std::wstring wide(name, name + std::char_traits<char>::length(name));
  const wchar_t* value = _wgetenv(wide.c_str());
  if (value == nullptr) return std::nullopt;
  return wide_to_utf8(value, std::char_traits<wchar_t>::length(value));
#else
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
#endif
}

std::optional<fs::path> UserDataFolder(const EnvironmentLookup& env) {
  const fs::path app = PathFromUtf8(std::string(kAppFolderName));
#if defined(_WIN32)
  // On Windows only APPDATA is consulted; when it is unset or relative, there is no data folder.
  if (auto appData = AbsoluteFrom(env, "APPDATA")) return *appData / app;
  return std::nullopt;
#elif defined(__APPLE__)
  if (auto home = AbsoluteFrom(env, "HOME")) return *home / "Library" / "Application Support" / app;
  return std::nullopt;
#else
  // XDG_DATA_HOME comes first, and HOME is used only when XDG_DATA_HOME is unset, empty or
  // relative.
  if (auto data = AbsoluteFrom(env, "XDG_DATA_HOME")) return *data / app;
  if (auto home = AbsoluteFrom(env, "HOME")) return *home / ".local" / "share" / app;
  return std::nullopt;
#endif
}

std::string BackupFileName(const LocalDateTime& t) {
  char name[64];
  std::snprintf(name, sizeof name, "whole-%04d%02d%02d-%02d%02d%02d.wpf", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  return name;
}

BackupResult WriteBackup(const WholeFileContent& content, const fs::path& dataFolder, const LocalTimeSource& now,
                         FileOps& ops) {
  const fs::path folder = dataFolder / std::string(kBackupFolderName);
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) {
    logf("backup folder %s: %s\n", PathText(folder).c_str(), ec.message().c_str());
    return {PresetResult::Failed(PresetStatus::CreateError, PathText(folder) + ": " + ec.message()), {}};
  }
  const std::string name = BackupFileName(now());
  // The stem is the name without ".wpf", used to build the "-N" names.
  const std::string stem = name.substr(0, name.size() - 4);
  for (int n = 1; n <= kSameSecondBackups; ++n) {
    // The first try is the plain name, then "stem-2.wpf" through "stem-100.wpf".
    const fs::path path = folder / (n == 1 ? name : stem + "-" + std::to_string(n) + ".wpf");
    // A name whose existence cannot be checked is skipped just like a name that is taken.
    if (fs::exists(path, ec) || ec) continue;
    PresetResult result = WriteWholeFile(content, path, ops);
    // A failed write returns at once; no further name is tried.
    if (!result.ok()) return {std::move(result), {}};
    logf("backup written to %s\n", PathText(path).c_str());
    return {std::move(result), path};
  }
  return {PresetResult::Failed(PresetStatus::CreateError, "no free backup name in " + PathText(folder)), {}};
}

std::vector<fs::path> ListBackups(const fs::path& dataFolder) {
  std::vector<std::pair<std::pair<std::string, int>, fs::path>> found;
  std::error_code error;
  // A missing folder sets the error, so the loop never runs and the list is empty.
  for (fs::directory_iterator it(dataFolder / kBackupFolderName, error), end; !error && it != end;
       it.increment(error)) {
    if (!it->is_regular_file(error)) continue;
    const auto u8 = it->path().filename().u8string();
    if (const auto order = BackupOrder(std::string(u8.begin(), u8.end()))) found.emplace_back(*order, it->path());
  }
  // The pairs compare by time text, then by N. The time digits are fixed-width, so string order is
  // time order; within one second "-3" sorts before "-2", and "-2" before the plain name.
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<fs::path> newest_first;
  for (auto& f : found) newest_first.push_back(std::move(f.second));
  return newest_first;
}

std::vector<fs::path> PruneBackups(const fs::path& dataFolder, int keep, FileOps& ops) {
  // keep is clamped before use, so a zero or negative value still keeps kFewestBackupsKept files.
  keep = std::clamp(keep, kFewestBackupsKept, kMostBackupsKept);
  std::vector<fs::path> backups = ListBackups(dataFolder);
  std::vector<fs::path> removed;
  for (size_t i = static_cast<size_t>(keep); i < backups.size(); ++i) {
    // Every file past the first keep entries of the newest-first list is passed to ops.Remove,
    // then logged and added to the result.
    ops.Remove(backups[i]);
    logf("old backup removed: %s\n", backups[i].string().c_str());
    removed.push_back(backups[i]);
  }
  return removed;
}

}  // namespace rm
