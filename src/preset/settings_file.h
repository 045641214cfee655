#pragma once
// The window's per-user settings file ("pelvar.ini", section config) read without Qt, so the
// command-line client keeps the same driver protection as the window. The client only reads it: a
// number written through this store lasts for the run and never reaches the file.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "base/config_store.h"
#include "preset/backup.h"

namespace rm {

// Where the window keeps its settings: $XDG_CONFIG_HOME/rm2260-control/pelvar.ini or
// ~/.config/rm2260-control/pelvar.ini on Linux, %LOCALAPPDATA%\rm2260-control\pelvar.ini on
// Windows, ~/Library/Preferences/rm2260-control/pelvar.ini on macOS. None without a home.
std::optional<std::filesystem::path> UserSettingsFile(const EnvironmentLookup& env = SystemEnvironment);

class SettingsFileStore final : public ConfigStore {
 public:
  // A missing or unreadable file reads as empty (every feature keeps its defaults).
  explicit SettingsFileStore(const std::filesystem::path& file);
  // The numbers of a settings file's text.
  static SettingsFileStore FromText(const std::string& text);

  std::optional<int64_t> ReadNumber(std::string_view key) const override;
  void WriteNumber(std::string_view key, int64_t value) override;

 private:
  SettingsFileStore() = default;
  void Parse(const std::string& text);
  std::map<std::string, std::string, std::less<>> values_;
};

}  // namespace rm
