#include "app/app_main.h"

#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <cstdio>

#include "app/command_line.h"
#include "app/main_window.h"
#include "app/startup.h"
#include "base/version.h"
#include "ui/display_scale.h"
#if __has_include("ui/controls/custom_controls.h")
#include "ui/controls/custom_controls.h"
#define RM_HAVE_CUSTOM_CONTROLS 1
#endif

namespace rm::app {
namespace {

constexpr int kScreenshotConnectLimitMs = 30000;

void apply_style_sheet() {
  QFile style(QStringLiteral(":/skin/style.qss"));
  if (style.open(QIODevice::ReadOnly)) ui::set_application_style_sheet(QString::fromUtf8(style.readAll()));
}

void centre_on_screen(QWidget& window) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  window.move(area.center() - QPoint(window.width() / 2, window.height() / 2));
}

// A change of the screen configuration re-applies the display scale in place. (Restarting the
// program instead would meet this instance's own single-instance lock.)
void follow_screen_changes(CMainWnd& window) {
  auto rescale = [&window] {
    window.apply_display_scale();
    centre_on_screen(window);
  };
  auto watch = [&window, rescale](QScreen* screen) {
    QObject::connect(screen, &QScreen::geometryChanged, &window, rescale);
  };
  for (QScreen* screen : QGuiApplication::screens()) watch(screen);
  auto* gui = qGuiApp;
  QObject::connect(gui, &QGuiApplication::screenAdded, &window, [watch, rescale](QScreen* screen) {
    watch(screen);
    rescale();
  });
  QObject::connect(gui, &QGuiApplication::screenRemoved, &window, rescale);
  QObject::connect(gui, &QGuiApplication::primaryScreenChanged, &window, rescale);
}

}  // namespace

int run_application(int argc, char** argv) {
  QApplication app(argc, argv);
  // Lets a Wayland desktop match the window to the installed desktop entry and its icon.
  QGuiApplication::setDesktopFileName(QLatin1String(rm::app_id()));
  // QApplication adopts the desktop's locale; numbers go back to the C locale afterwards.
  use_c_locale_for_numbers();

  const CommandLine options = parse_command_line(QApplication::arguments());
  if (const QString answer = text_only_answer(options); !answer.isEmpty()) {
    std::fputs(qPrintable(answer), stdout);
    return 0;
  }
  if (!options.error.isEmpty()) {
    std::fprintf(stderr, "rm2260-control: %s\n%s", qPrintable(options.error), qPrintable(command_line_usage()));
    return 2;
  }

  open_log_and_write_start_lines();
#ifdef RM_HAVE_CUSTOM_CONTROLS
  ui::register_custom_controls();
#endif
  apply_style_sheet();

  MainWindowOptions window_options;
  window_options.language = options.language;
  window_options.dpi = options.scale ? ui::percent_to_dpi(*options.scale) : 0;
  window_options.virtual_amp = options.virtual_amp;
  window_options.silent_refusal = !options.screenshot.isEmpty();
  CMainWnd window(window_options);

  int exit_code = 0;
  if (!options.screenshot.isEmpty()) {
    QObject::connect(&window, &CMainWnd::settled, &window, [&window, &options, &exit_code] {
      if (!window.startup_succeeded()) {
        std::fputs("rm2260-control: the amplifier did not reach the connected state\n", stderr);
        exit_code = 1;
        QApplication::exit(exit_code);
        return;
      }
      // One pass of the event loop lets pending layout and paint events run before the grab.
      QTimer::singleShot(0, &window, [&window, &options, &exit_code] {
        if (!window.grab().save(options.screenshot, "PNG")) {
          std::fprintf(stderr, "rm2260-control: cannot write %s\n", qPrintable(options.screenshot));
          exit_code = 1;
        }
        QApplication::exit(exit_code);
      });
    });
    // A present amplifier has this long to reach the connected state.
    QTimer::singleShot(kScreenshotConnectLimitMs, &window, [&window, &exit_code] {
      if (window.startup_settled()) return;
      std::fputs("rm2260-control: the amplifier did not reach the connected state within 30 s\n", stderr);
      exit_code = 1;
      QApplication::exit(exit_code);
    });
  }

  if (!window.set_up()) {
    if (!window.refused() || options.screenshot.isEmpty()) return 0;
    // Nobody is there to read a message box: the run fails at once and says why.
    std::fputs("rm2260-control: another instance holds the amplifier\n", stderr);
    return 3;
  }
  centre_on_screen(window);
  window.show();
  if (!options.scale) follow_screen_changes(window);
  const int loop_result = app.exec();
  return exit_code != 0 ? exit_code : loop_result;
}

}  // namespace rm::app
