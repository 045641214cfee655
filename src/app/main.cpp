#include <QStringList>
#include <cstdio>

#include "app/app_main.h"
#include "app/command_line.h"

int main(int argc, char** argv) {
  // --help and --version answer before the window system is touched, so that they work without a
  // display (scripts, package checks, a terminal over SSH).
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  const QString answer = rm::app::text_only_answer(rm::app::parse_command_line(arguments));
  if (!answer.isEmpty()) {
    std::fputs(qPrintable(answer), stdout);
    return 0;
  }
  return rm::app::run_application(argc, argv);
}
