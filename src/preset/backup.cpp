#include "preset/backup.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <system_error>

#include "base/log.h"
#include "preset/preset_file.h"

namespace rm {

namespace fs = std::filesystem;

namespace {

fs::path PathFromUtf8(const std::string& text) { return fs::path(std::u8string(text.begin(), text.end())); }

// Only absolute values count; a relative one would depend on the current folder.
std::optional<fs::path> AbsoluteFrom(const EnvironmentLookup& env, const char* name) {
  const auto value = env(name);
  if (!value || value->empty()) return std::nullopt;
  fs::path path = PathFromUtf8(*value);
  if (!path.is_absolute()) return std::nullopt;
  return path;
}

// Backups kept within one second before giving up on a free name.
constexpr int kSameSecondBackups = 100;

}  // namespace

LocalDateTime SystemLocalTime() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
#ifdef _WIN32
  localtime_s(&tm, &now);
#else
  localtime_r(&now, &tm);
#endif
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
  if (auto appData = AbsoluteFrom(env, "APPDATA")) return *appData / app;
  return std::nullopt;
#elif defined(__APPLE__)
  if (auto home = AbsoluteFrom(env, "HOME")) return *home / "Library" / "Application Support" / app;
  return std::nullopt;
#else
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
  const std::string stem = name.substr(0, name.size() - 4);
  for (int n = 1; n <= kSameSecondBackups; ++n) {
    const fs::path path = folder / (n == 1 ? name : stem + "-" + std::to_string(n) + ".wpf");
    if (fs::exists(path, ec) || ec) continue;
    PresetResult result = WriteWholeFile(content, path, ops);
    if (!result.ok()) return {std::move(result), {}};
    logf("backup written to %s\n", PathText(path).c_str());
    return {std::move(result), path};
  }
  return {PresetResult::Failed(PresetStatus::CreateError, "no free backup name in " + PathText(folder)), {}};
}

}  // namespace rm
