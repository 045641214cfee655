#pragma once
// rm2260-control [--virtual-amp [--state FILE]] [--lang en|cn_zh|ru] [--scale PERCENT] [--screenshot PATH]
//                [--serve ADDRESS:PORT]
// rm2260-control --help | --version
#include <QString>
#include <QStringList>
#include <optional>

namespace rm::app {

struct CommandLine {
  bool virtual_amp = false;
  QString state_file;        // with virtual_amp: the virtual amplifier's state, kept between runs
  QString language;          // overrides "lan" for this run, without writing it
  std::optional<int> scale;  // display scale in per cent, overrides the screen's choice
  QString screenshot;        // write the main window as PNG once start-up settled, then exit
  QString serve_address;     // serve the phone page here once start-up settled (IPv4 address)
  quint16 serve_port = 0;
  QString error;  // non-empty when the arguments are bad
  bool help = false;
  bool version = false;
};

// Parses the arguments (arguments[0] is the program). Unknown options, a language other than
// en/cn_zh/ru, a scale outside 50..400, --state without --virtual-amp and a --serve that is not
// an IPv4 address with a port 1..65535 give an error text.
CommandLine parse_command_line(const QStringList& arguments);
QString command_line_usage();
// "rm2260-control <version>" and a line end.
QString version_text();
// What --help or --version prints (the usage when both are given); empty for a run with a window
// and for bad arguments, which the normal start reports.
QString text_only_answer(const CommandLine& command_line);

}  // namespace rm::app
