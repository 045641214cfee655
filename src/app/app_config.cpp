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
  const int value = settings.value(QStringLiteral("config/") + key).toString().toInt(&ok);
  return ok ? value : fallback;
}

void write_text(const char* key, const QString& text) {
  const QString file = AppConfig::path();
  QDir().mkpath(QFileInfo(file).absolutePath());
  QSettings settings(file, QSettings::IniFormat);
  settings.setValue(QStringLiteral("config/") + key, text);
  settings.sync();
}

}  // namespace

QString AppConfig::path() {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
  if (folder.isEmpty()) folder = QDir::currentPath();
  return QDir(folder).filePath(kFileName);
}

int AppConfig::language_setting() { return read_int("lan", 1); }
void AppConfig::set_language_setting(const QString& setting) { write_text("lan", setting); }

int AppConfig::mem_addr() { return read_int("mem_addr", 0); }
void AppConfig::set_mem_addr(int value) { write_text("mem_addr", QString::number(value)); }
int AppConfig::mem_data() { return read_int("mem_data", 0); }
void AppConfig::set_mem_data(int value) { write_text("mem_data", QString::number(value)); }

}  // namespace rm::app
