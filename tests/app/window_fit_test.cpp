// Every window of the program shows whole on the screens users have: for each language and display
// scale, the main window is built at the scale the program takes on each screen (stepped down until
// it fits), every dialog is built over it and fitted to the screen as it is when it opens, and the
// toolkit's fit check measures texts, control edges and the window against the screen. The skin's
// style sheet is applied as the program applies it.
//
// A new window is one row of window_rows().
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <cstring>
#include <map>
#include <set>
#include <tuple>

#include "app/about_window.h"
#include "app/app_config.h"
#include "app/main_window.h"
#include "app/panels/history_panel.h"
#include "app_fixture.h"
#include "dialogs/autocal/auto_cal_window.h"
#include "dialogs/compressors/compressors_window.h"
#include "dialogs/debug_memory/mem_wr_window.h"
#include "dialogs/eq_fit/eq_fit_window.h"
#include "dialogs/history/history_window.h"
#include "dialogs/mixer/mixer_window.h"
#include "dialogs/noise_threshold/noise_threshold_window.h"
#include "dialogs/preferences/preference_window.h"
#include "dialogs/protection/protection_rules_window.h"
#include "dialogs/scenes/scene_window.h"
#include "dialogs/upgrade/force_update_window.h"
#include "dialogs/upgrade/update_fw_window.h"
#include "model/equalizer_manager.h"
#include "ui/app_setup.h"
#include "ui/display_scale.h"
#include "ui/fit_check.h"
#include "ui/message_box.h"
#include "ui/screen_fit.h"
#include "upgrade/firmware_upgrade.h"

namespace rm::app::test {
namespace {

struct Screen {
  const char* name;
  QSize size;
};
// A taskbar along the bottom edge takes this much of every screen.
constexpr int kTaskbar = 48;
const Screen kScreens[] = {
    {"1366x768", {1366, 768}}, {"1920x1080", {1920, 1080}}, {"2560x1440", {2560, 1440}}, {"3840x2160", {3840, 2160}}};
const char* const kLanguages[] = {"en", "cn_zh", "ru"};
const int kScales[] = {100, 125, 150, 200};
// The source with the most inputs (high level, 8) and one with two (optical).
constexpr int kEightInputs = 5;
constexpr int kTwoInputs = 0;

QRect available(const Screen& s) { return QRect(QPoint(0, 0), s.size - QSize(0, kTaskbar)); }

// The longest text of the language, as a message box shows it.
QString longest_text(const char* language) {
  const QString file =
      QStringLiteral(":/skin/lan/lan_%1.xml").arg(QLatin1String(std::strcmp(language, "cn_zh") == 0 ? "cn" : language));
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return {};
  QHash<QString, QString> texts;
  if (!ui::TextManager::parse(f.readAll(), &texts)) return {};
  QString longest;
  for (const QString& text : texts) {
    if (text.size() > longest.size()) longest = text;
  }
  return longest;
}

// Checks a window on the screens of the current scale.
using Check = std::function<void(ui::Window& window)>;
using Maker = std::function<std::unique_ptr<ui::Window>(CMainWnd& main, const char* language)>;

struct WindowRow {
  const char* name;
  // Opens the window over the main window and hands it to the check.
  std::function<void(CMainWnd& main, const char* language, const Check& check)> open;
};

// A row for a window built and kept by the test.
std::function<void(CMainWnd&, const char*, const Check&)> built(Maker make) {
  return [make](CMainWnd& main, const char* language, const Check& check) {
    const std::unique_ptr<ui::Window> window = make(main, language);
    ASSERT_NE(window, nullptr);
    check(*window);
  };
}

template <class W>
std::unique_ptr<ui::Window> opened(std::unique_ptr<W> window) {
  if (!window->open()) return nullptr;
  return window;
}

std::unique_ptr<ui::Window> mixer(CMainWnd& main, int source) {
  main.manager().LiveProfile().currentSource = source;
  return std::make_unique<dialogs::MixerWindow>(&main, main.manager(), main.link());
}

std::vector<WindowRow> window_rows() {
  static AppConfigStore store;
  auto upgrade_context = [](CMainWnd& main) {
    return dialogs::UpgradeContext{&main.link(), &main.firmware_upgrade(), {}, {}};
  };
  return {
      {"scenes", built([](CMainWnd& main, const char*) {
         return opened(std::make_unique<dialogs::CSceneWnd>(&main, main.manager(), main.link(), main,
                                                            dialogs::SceneMode::SaveAs));
       })},
      {"mixer, 2 inputs", built([](CMainWnd& main, const char*) { return mixer(main, kTwoInputs); })},
      {"mixer, 8 inputs", built([](CMainWnd& main, const char*) { return mixer(main, kEightInputs); })},
      {"compressors", built([](CMainWnd& main, const char*) {
         return std::make_unique<dialogs::CompressorsWindow>(&main, main.manager(), main.link());
       })},
      {"noise threshold", built([](CMainWnd& main, const char*) {
         main.manager().LiveProfile().currentSource = kEightInputs;
         return std::make_unique<dialogs::NoiseThresholdWindow>(&main, main.manager(), main.link());
       })},
      {"preferences", built([](CMainWnd& main, const char*) {
         return std::make_unique<dialogs::PreferenceWindow>(&main, main.manager(), main.link(), store);
       })},
      {"debug memory", built([](CMainWnd& main, const char*) {
         return std::make_unique<dialogs::MemWrWindow>(&main, main.link(), store);
       })},
      {"calibration", built([](CMainWnd& main, const char*) {
         return std::make_unique<dialogs::AutoCalWindow>(&main, main.manager(), main.link());
       })},
      {"manual upgrade", built([upgrade_context](CMainWnd& main, const char*) {
         auto w = std::make_unique<dialogs::CUpdateFwWnd>(&main, upgrade_context(main));
         if (!w->open()) return std::unique_ptr<ui::Window>();
         w->set_path(QStringLiteral("/home/user/RM-2260QPRO_MCU_UPG.bin"));
         return std::unique_ptr<ui::Window>(std::move(w));
       })},
      {"force update", built([upgrade_context](CMainWnd& main, const char*) {
         return opened(std::make_unique<dialogs::CForceUpdateWnd>(
             &main, upgrade_context(main), QStringLiteral("/tmp/rm2260-upgrade-Ab12Cd/MCU_UPG.bin"),
             QStringLiteral("/tmp/rm2260-upgrade-Ab12Cd/FLASH_UPG.bin")));
       })},
      {"EQ fit", built([](CMainWnd& main, const char*) {
         return std::make_unique<dialogs::EqFitWindow>(&main, main.manager(), main.link(), 0, std::nullopt, QString());
       })},
      {"edit history", built([](CMainWnd& main, const char*) {
         return std::make_unique<dialogs::HistoryWindow>(&main, main.history().history());
       })},
      {"protection rules", built([](CMainWnd& main, const char*) {
         return std::make_unique<dialogs::ProtectionRulesWindow>(&main, main.manager().Protection(), store, 4, 19);
       })},
      {"about", built([](CMainWnd& main, const char*) {
         return std::unique_ptr<ui::Window>(std::make_unique<AboutWindow>(&main, std::pair{1, 28}));
       })},
      {"message box, longest text",
       [](CMainWnd& main, const char* language, const Check& check) {
         // The box lives inside show(): it is checked where its modal loop would run.
         ui::Window::set_modal_hook([&](ui::Window& box) {
           check(box);
           return 0;
         });
         ui::MessageBox::show(&main, QStringLiteral("${tips}"), longest_text(language),
                              {QStringLiteral("${confirm}"), QStringLiteral("${cancel}")});
         ui::Window::set_modal_hook({});
       }},
  };
}

class WindowFitTest : public AppTest {};

// Texts that only a connected amplifier brings, at their widest: the times of auto-saved entries.
void show_run_time_texts(CMainWnd& main) {
  for (int entry = 0; main.control(QStringLiteral("autoSave%d"), entry).exists(); ++entry) {
    main.control(QStringLiteral("autoSave%d"), entry).set_text(QStringLiteral("20:08"));
  }
}

// With RM_SCREENSHOT_DIR set, every window checked is saved there too, to be looked at.
void expect_fits(QWidget& window, const QString& where, const Screen& screen) {
  const std::vector<ui::FitProblem> problems = ui::check_fit(window, available(screen).size());
  EXPECT_TRUE(problems.empty()) << qPrintable(where) << " on " << screen.name << ":\n"
                                << qPrintable(ui::describe(problems));
  const QString folder = qEnvironmentVariable("RM_SCREENSHOT_DIR");
  if (folder.isEmpty()) return;
  QString name = where + QLatin1Char('_') + QLatin1String(screen.name);
  name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9_]+")), QStringLiteral("_"));
  window.grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

// The skin's style sheet as the program applies it, for one test: its paddings decide what fits.
struct SkinStyleSheet {
  SkinStyleSheet() { ui::apply_skin_style_sheet(); }
  ~SkinStyleSheet() { ui::set_application_style_sheet(QString()); }
};

TEST_F(WindowFitTest, EveryWindowFitsEveryScreenInEveryLanguageAndScale) {
  const SkinStyleSheet skin;
  const std::vector<WindowRow> rows = window_rows();
  // The main window's size at 100 %, which decides the scale it takes on each screen.
  QSize main_at_96;
  {
    MainWindowOptions options;
    options.language = QStringLiteral("en");
    options.dpi = 96;
    CMainWnd probe(options, no_amplifier());
    ASSERT_TRUE(probe.set_up());
    main_at_96 = probe.base_size();
  }
  for (const char* language : kLanguages) {
    // Screens by the scale the program ends up with there; a window is built once per scale.
    std::map<int, std::set<const Screen*>> screens_at;
    for (const int percent : kScales) {
      for (const Screen& screen : kScreens) {
        screens_at[ui::window_dpi_for_area(ui::percent_to_dpi(percent), main_at_96, available(screen).size())].insert(
            &screen);
      }
    }
    for (const auto& scale : screens_at) {
      const int dpi = scale.first;
      const std::set<const Screen*>& screens = scale.second;
      MainWindowOptions options;
      options.language = QString::fromLatin1(language);
      options.dpi = dpi;
      CMainWnd main(options, no_amplifier());
      ASSERT_TRUE(main.set_up());
      show_run_time_texts(main);
      main.show();
      settle();
      const QString at = QStringLiteral("%1 at %2 %").arg(QLatin1String(language)).arg(ui::dpi_to_percent(dpi));
      for (const Screen* screen : screens) expect_fits(main, QStringLiteral("main window, ") + at, *screen);
      for (const WindowRow& row : rows) {
        row.open(main, language, [&](ui::Window& window) {
          window.show();
          settle();
          for (const Screen* screen : screens) {
            ui::fit_to_area(window, available(*screen));
            settle();
            expect_fits(window, QLatin1String(row.name) + QStringLiteral(", ") + at, *screen);
          }
          window.hide();
        });
      }
    }
  }
}

}  // namespace
}  // namespace rm::app::test
