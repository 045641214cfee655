/*
 * Reads and writes single values in the "config" group of an INI file through QSettings. Each call
 * opens the file anew, so a read sees the last write. AppConfigStore passes the ConfigStore number
 * calls on to the static accessors, turning the string_view key into a QString from UTF-8.
 */
#include "app/app_config.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace rm::app {
namespace {

constexpr const char* kFileName = "pelvar.ini";

int read_int(const char* key, int fallback) {
  QSettings settings(AppConfig::path(), QSettings::IniFormat);
  bool ok = false;
  // The value is read as text and then converted, so a missing key or text that is not a number
  // leaves ok false and the fallback is returned.
  const int value = settings.value(QStringLiteral("config/") + key).toString().toInt(&ok);
  return ok ? value : fallback;
}

void write_text(const char* key, const QString& text) {
  const QString file = AppConfig::path();
  // The folder is created before the first write in case it does not exist yet; sync() writes the
  // file out before the settings object goes away.
  QDir().mkpath(QFileInfo(file).absolutePath());
  QSettings settings(file, QSettings::IniFormat);
  settings.setValue(QStringLiteral("config/") + key, text);
  settings.sync();
}

}  // namespace

QString AppConfig::path() {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
  // An empty standard location falls back to the current working directory.
  if (folder.isEmpty()) folder = QDir::currentPath();
  return QDir(folder).filePath(kFileName);
}

int AppConfig::language_setting() { return read_int("lan", 1); }
void AppConfig::set_language_setting(const QString& setting) { write_text("lan", setting); }

std::optional<int64_t> AppConfig::number(const QString& key) {
  QSettings settings(AppConfig::path(), QSettings::IniFormat);
  bool ok = false;
  const qlonglong value = settings.value(QStringLiteral("config/") + key).toString().toLongLong(&ok);
  if (!ok) return std::nullopt;
  return static_cast<int64_t>(value);
}

void AppConfig::set_number(const QString& key, int64_t value) {
  write_text(qPrintable(key), QString::number(static_cast<qlonglong>(value)));
}

std::optional<int64_t> AppConfigStore::ReadNumber(std::string_view key) const {
  return AppConfig::number(QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())));
}

void AppConfigStore::WriteNumber(std::string_view key, int64_t value) {
  AppConfig::set_number(QString::fromUtf8(key.data(), static_cast<qsizetype>(key.size())), value);
}

}  // namespace rm::app
