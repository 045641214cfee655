#pragma once
// The private configuration file "pelvar.ini", section "config", read and written as INI through
// QSettings. It lives in the per-user configuration folder (no folder shared by all users is
// writable by a user on Linux), or in the current directory when that folder cannot be found.
#include <QString>
#include <cstdint>
#include <optional>

#include "base/config_store.h"

namespace rm::app {

class AppConfig {
 public:
  // Full path of "pelvar.ini" (its folder is created on first write).
  static QString path();

  // "lan": 0 English, 1 Chinese, 2 Russian; 1 when missing or unreadable. Read anew on every call.
  static int language_setting();
  static void set_language_setting(const QString& setting);

  // A whole number kept under `key` ("mem_addr", "link_phase", ...); none when missing or not a number.
  static std::optional<int64_t> number(const QString& key);
  static void set_number(const QString& key, int64_t value);
};

// The settings file as the store of the features' remembered numbers.
class AppConfigStore final : public ConfigStore {
 public:
  std::optional<int64_t> ReadNumber(std::string_view key) const override;
  void WriteNumber(std::string_view key, int64_t value) override;
};

}  // namespace rm::app
