#include "app/app_main.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHostAddress>
#include <QScreen>
#include <QTimer>
#include <atomic>
#include <csignal>
#include <cstdio>

#include "app/command_line.h"
#include "app/main_window.h"
#include "app/startup.h"
#include "base/version.h"
#include "remote/remote_service.h"
#include "ui/app_setup.h"
#include "ui/display_scale.h"
#if __has_include("ui/controls/custom_controls.h")
#include "ui/controls/custom_controls.h"
#define RM_HAVE_CUSTOM_CONTROLS 1
#endif

namespace rm::app {
namespace {

constexpr int kScreenshotConnectLimitMs = 30000;
// How often the event loop looks for a termination signal.
constexpr int kSignalLookMs = 100;

// Set by SIGINT and SIGTERM; the event loop sees it and ends normally, so the end of the run (the
// virtual amplifier's state saved) happens for a signal too.
std::atomic<bool> end_requested{false};
extern "C" void request_end(int) { end_requested = true; }

void catch_end_signals() {
  std::signal(SIGINT, request_end);
  std::signal(SIGTERM, request_end);
}

void end_on_signals(CMainWnd& window) {
  auto* look = new QTimer(&window);
  QObject::connect(look, &QTimer::timeout, &window, [&window] {
    if (!end_requested.load()) return;
    // Nobody answers a question at a signal: the run ends without asking about unsaved changes.
    window.leave_without_asking();
    QApplication::quit();
  });
  look->start(kSignalLookMs);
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
  // Caught from the start: a signal that comes while the window is set up ends the run once its
  // event loop starts, through the same end as closing the window.
  catch_end_signals();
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

#ifdef RM_HAVE_CUSTOM_CONTROLS
  ui::register_custom_controls();
#endif
  ui::apply_skin_style_sheet();

  MainWindowOptions window_options;
  window_options.language = options.language;
  window_options.dpi = options.scale ? ui::percent_to_dpi(*options.scale) : 0;
  window_options.virtual_amp = options.virtual_amp;
  window_options.state_file = options.state_file.toStdString();
  // The log is opened only by the instance that holds the lock, so a refused one never empties it.
  window_options.on_lock_taken = [] { open_log_and_write_start_lines(); };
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

  if (!options.serve_address.isEmpty()) {
    // Headless demonstrations (rm2260-cli serve): the page is served once the amplifier is read,
    // and its address with the one-time code goes to standard output, for the user only.
    QObject::connect(&window, &CMainWnd::settled, &window, [&window, &options] {
      remote::RemoteService& service = window.remote();
      if (!service.Start(QHostAddress(options.serve_address), options.serve_port)) {
        std::fprintf(stderr, "rm2260-control: cannot serve on %s:%u\n", qPrintable(options.serve_address),
                     static_cast<unsigned>(options.serve_port));
        QApplication::exit(1);
        return;
      }
      std::printf("Serving the remote control page on %s\nOpen %s\nCode: %s (valid for 5 minutes, once)\n",
                  qPrintable(service.address()), qPrintable(service.pairing_address()), qPrintable(service.code()));
      std::fflush(stdout);
    });
  }

  if (!window.set_up()) {
    if (!window.refused() || options.screenshot.isEmpty()) return 0;
    // Nobody is there to read a message box: the run fails at once and says why.
    const std::string why = window.lock_error();
    if (why.rfind("held by ", 0) == 0) {
      std::fprintf(stderr, "rm2260-control: another instance holds the amplifier (%s)\n", why.c_str());
    } else {
      std::fprintf(stderr, "rm2260-control: %s\n", why.c_str());
    }
    return 3;
  }
  end_on_signals(window);
  centre_on_screen(window);
  window.show();
  if (!options.scale) follow_screen_changes(window);
  const int loop_result = app.exec();
  if (!window.save_virtual_state()) {
    std::fprintf(stderr, "rm2260-control: the virtual amplifier's state could not be saved to %s\n",
                 qPrintable(options.state_file));
    if (exit_code == 0) exit_code = 1;
  }
  return exit_code != 0 ? exit_code : loop_result;
}

}  // namespace rm::app
