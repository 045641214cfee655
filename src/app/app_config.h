#pragma once
// The private configuration file "pelvar.ini", section "config", read and written as INI through
// QSettings. It lives in the per-user configuration folder (no folder shared by all users is
// writable by a user on Linux), or in the current directory when that folder cannot be found.
#include <QString>

namespace rm::app {

class AppConfig {
 public:
  // Full path of "pelvar.ini" (its folder is created on first write).
  static QString path();

  // "lan": 0 English, 1 Chinese, 2 Russian; 1 when missing or unreadable. Read anew on every call.
  static int language_setting();
  static void set_language_setting(const QString& setting);

  // Last address and data word of the debug memory window; 0 when missing.
  static int mem_addr();
  static void set_mem_addr(int value);
  static int mem_data();
  static void set_mem_data(int value);
};

}  // namespace rm::app
