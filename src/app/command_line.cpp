/*
 * Turns the program's arguments into a CommandLine record in one left-to-right pass. The first bad
 * argument stores an error text and ends the pass, so the arguments after it are never looked at.
 * Options that take a value take the next argument through a shared helper. The usage and version
 * texts are built here too, and text_only_answer decides whether the run only prints one of them.
 */
#include "app/command_line.h"

#include <QHostAddress>

#include "app/language.h"
#include "base/version.h"

namespace rm::app {
namespace {

constexpr int kMinScale = 50;
constexpr int kMaxScale = 400;

}  // namespace

QString command_line_usage() {
  return QStringLiteral(
      "usage: rm2260-control [--virtual-amp [--state FILE]] [--lang en|cn_zh|ru] [--scale PERCENT]\n"
      "                      [--screenshot PATH] [--serve ADDRESS:PORT]\n"
      "       rm2260-control --help | --version\n"
      "  --state FILE  load the virtual amplifier's whole state from FILE at start and save it there at\n"
      "                the end (also on SIGINT and SIGTERM); the same file as rm2260-cli --state\n"
      "  --serve ADDRESS:PORT  serve the phone page there once connected and print its pairing code\n");
}

QString version_text() { return QStringLiteral("rm2260-control %1\n").arg(QLatin1String(rm::version())); }

QString text_only_answer(const CommandLine& command_line) {
  // Bad arguments give no answer here, so the normal start reports the error even when --help or
  // --version was also given. Help is checked first, so giving both prints the usage.
  if (!command_line.error.isEmpty()) return {};
  if (command_line.help) return command_line_usage();
  if (command_line.version) return version_text();
  return {};
}

CommandLine parse_command_line(const QStringList& arguments) {
  CommandLine result;
  for (int i = 1; i < arguments.size(); ++i) {
    const QString& arg = arguments[i];
    // Takes the next argument as the option's value and moves i past it. At the end of the list it
    // sets the "needs a value" error instead, and the caller leaves the loop.
    auto value = [&](const char* option) -> std::optional<QString> {
      if (i + 1 >= arguments.size()) {
        result.error = QStringLiteral("%1 needs a value").arg(QLatin1String(option));
        return std::nullopt;
      }
      return arguments[++i];
    };
    if (arg == QLatin1String("--virtual-amp")) {
      result.virtual_amp = true;
    } else if (arg == QLatin1String("--help") || arg == QLatin1String("-h")) {
      result.help = true;
    } else if (arg == QLatin1String("--version")) {
      result.version = true;
    } else if (arg == QLatin1String("--lang")) {
      const auto name = value("--lang");
      if (!name) break;
      // An empty setting from setting_for_language is taken to mean a language name it does not
      // know.
      if (setting_for_language(*name).isEmpty()) {
        result.error = QStringLiteral("unknown language '%1' (en, cn_zh or ru)").arg(*name);
        break;
      }
      result.language = *name;
    } else if (arg == QLatin1String("--scale")) {
      const auto text = value("--scale");
      if (!text) break;
      bool ok = false;
      // Percent signs are removed wherever they appear, so "150%" and "150" both give 150, which
      // must then lie within 50..400.
      const int percent = QString(*text).remove(QLatin1Char('%')).toInt(&ok);
      if (!ok || percent < kMinScale || percent > kMaxScale) {
        result.error =
            QStringLiteral("bad scale '%1' (a percentage from %2 to %3)").arg(*text).arg(kMinScale).arg(kMaxScale);
        break;
      }
      result.scale = percent;
    } else if (arg == QLatin1String("--state")) {
      const auto path = value("--state");
      if (!path) break;
      if (path->isEmpty()) {
        result.error = QStringLiteral("--state needs a file name");
        break;
      }
      result.state_file = *path;
    } else if (arg == QLatin1String("--screenshot")) {
      const auto path = value("--screenshot");
      if (!path) break;
      if (path->isEmpty()) {
        result.error = QStringLiteral("--screenshot needs a file name");
        break;
      }
      result.screenshot = *path;
    } else if (arg == QLatin1String("--serve")) {
      const auto text = value("--serve");
      if (!text) break;
      const qsizetype colon = text->lastIndexOf(QLatin1Char(':'));
      bool ok = false;
      const uint port = colon > 0 ? text->mid(colon + 1).toUInt(&ok) : 0;
      const QHostAddress address(colon > 0 ? text->left(colon) : QString());
      // One address of this computer: "any address" would answer under host names the page refuses.
      if (!ok || port == 0 || port > 65535 || address.protocol() != QAbstractSocket::IPv4Protocol ||
          address == QHostAddress(QHostAddress::AnyIPv4)) {
        result.error = QStringLiteral("bad --serve '%1' (an IPv4 address and a port, e.g. 127.0.0.1:8260)").arg(*text);
        break;
      }
      // The address is stored in QHostAddress's own text form; after the range check the port fits
      // in quint16.
      result.serve_address = address.toString();
      result.serve_port = static_cast<quint16>(port);
    } else {
      result.error = QStringLiteral("unknown argument '%1'").arg(arg);
      break;
    }
  }
  // Checked after the loop, so --state may come before or after --virtual-amp; an error found
  // earlier is kept as it is.
  if (result.error.isEmpty() && !result.state_file.isEmpty() && !result.virtual_amp) {
    result.error = QStringLiteral("--state keeps a virtual amplifier's state and needs --virtual-amp");
  }
  return result;
}

}  // namespace rm::app
