// Renders every feature dialog in the three languages into PNG files so their look can be checked
// by eye (not a test):
//   dialogs_snapshot <output directory> [percent] [WIDTHxHEIGHT]
// writes <dialog>_<language>.png for each dialog, with the model of a connected amplifier. With a
// screen size, each dialog is first fitted to that screen (less a 48-pixel taskbar) as it is when
// it opens.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "base/clock.h"
#include "base/config_store.h"
#include "dialogs/alignment/time_align_window.h"
#include "dialogs/autocal/auto_cal_window.h"
#include "dialogs/compressors/compressors_window.h"
#include "dialogs/debug_memory/mem_wr_window.h"
#include "dialogs/eq_fit/eq_fit_window.h"
#include "dialogs/history/history_window.h"
#include "dialogs/mixer/mixer_window.h"
#include "dialogs/noise_threshold/noise_threshold_window.h"
#include "dialogs/preferences/preference_window.h"
#include "dialogs/protection/protection_rules_window.h"
#include "dialogs/upgrade/force_update_window.h"
#include "dialogs/upgrade/update_fw_window.h"
#include "link/device_link.h"
#include "model/equalizer_manager.h"
#include "preset/alignment_file.h"
#include "remote/remote_service.h"
#include "sim/virtual_amplifier.h"
#include "support/synthetic_measurement.h"
#include "ui/app_setup.h"
#include "ui/display_scale.h"
#include "ui/qt_poster.h"
#include "ui/screen_fit.h"
#include "ui/text_manager.h"

namespace {

// Members are built in declaration order, and each later one takes earlier ones (the amplifier
// takes the clock, the link takes amplifier, poster and clock, the upgrade takes the link), so
// reordering them would hand a constructor an object not yet built. main makes one instance for
// every dialog and language, so what one maker changes is still set for the makers after it.
struct Surroundings {
  rm::ManualClock clock;
  rm::sim::VirtualAmplifier amp{clock, rm::sim::AmpOptions{}};
  rm::ui::QtPoster poster;
  rm::DeviceLink link{amp, poster, clock};
  rm::upgrade::FirmwareUpgrade upgrade{link};
  rm::EqualizerManager manager;
  rm::MemoryConfigStore store;
};

using Maker = std::function<std::unique_ptr<rm::ui::Window>(Surroundings&)>;

// The name becomes the stem of the PNG file; the maker builds a fresh window each time it is
// called, owned by the returned pointer and destroyed at the end of its loop pass.
struct Dialog {
  const char* name;
  Maker make;
};

// Shows the widget and lets pending events run, so layout and the style sheet are applied before
// grab() copies its pixels; prints one line per file and returns whether the PNG was written,
// leaving the caller to keep going after a failure.
bool save(QWidget& w, const QString& path) {
  w.show();
  QApplication::processEvents();
  const bool ok = w.grab().save(path);
  std::printf("%s %s (%dx%d)\n", ok ? "wrote" : "FAILED", qPrintable(path), w.width(), w.height());
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  // The offscreen platform lets the tool run with no display; a platform already set in the
  // environment is kept.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  rm::ui::prepare_application();
  QApplication app(argc, argv);
  rm::ui::use_c_locale();
  // Checked after QApplication has taken its own options out of argc and argv, so only the tool's
  // arguments are counted.
  if (argc < 2) {
    std::fprintf(stderr, "usage: dialogs_snapshot <output directory> [percent] [WIDTHxHEIGHT]\n");
    return 2;
  }
  const QString out = QString::fromLocal8Bit(argv[1]);
  QDir().mkpath(out);
  // The optional second argument is a scale in percent; a value that is not a number converts to 0
  // by toInt.
  if (argc > 2) rm::ui::set_dpi(rm::ui::percent_to_dpi(QString::fromLocal8Bit(argv[2]).toInt()));
  QRect screen_area;
  if (argc > 3) {
    const QStringList size = QString::fromLocal8Bit(argv[3]).split(QLatin1Char('x'));
    constexpr int kTaskbar = 48;
    // For example "1920x1080" gives a 1920 by 1032 area; any other form leaves the default,
    // invalid QRect, so no dialog is fitted.
    if (size.size() == 2) screen_area = QRect(0, 0, size[0].toInt(), size[1].toInt() - kTaskbar);
  }
  QFile style(QStringLiteral(":/skin/style.qss"));
  // Without the style resource the dialogs are drawn with the default look.
  if (style.open(QIODevice::ReadOnly)) rm::ui::set_application_style_sheet(QString::fromUtf8(style.readAll()));
  rm::ui::TextManager& texts = rm::ui::TextManager::instance();
  texts.add_language("en", "lan/lan_en.xml");
  texts.add_language("cn_zh", "lan/lan_cn.xml");
  texts.add_language("ru", "lan/lan_ru.xml");

  Surroundings s;
  // Non-default values in the live profile and device state, so the dialogs show filled-in content
  // rather than empty settings.
  rm::SceneProfile& p = s.manager.LiveProfile();
  p.currentSource = 5;
  p.mixMask.set(5, 0, 0x01);
  p.mixMask.set(5, 1, 0x02);
  p.inputMix.level.at(5)->set(1, 1, 64);
  p.inputMix.inputPhase.set(5, 3, 1);
  p.bridge.set(4, 1);
  p.compressor.at(0)->threshold = -20.5f;
  p.compressor.at(0)->release = 1300;
  p.outputs.at(0)->compressorOn = 1;
  s.manager.Device().inputThreshold = -52;
  // Changes the shared surroundings and returns them, so the dialog is built for that source; the
  // source stays set for every maker that runs after it, including those of the next language.
  auto with_source = [](Surroundings& x, int source) -> Surroundings& {
    x.manager.LiveProfile().currentSource = source;
    return x;
  };
  // The alignment dialog opens on kept distances: a front pair, a centre and a far subwoofer.
  const std::filesystem::path align_folder = std::filesystem::path(out.toStdString()) / "time_align_data";
  rm::AlignmentSettings distances;
  distances.distanceM[0] = 1.20;
  distances.distanceM[1] = 1.35;
  distances.distanceM[4] = 0.95;
  distances.distanceM[8] = 2.10;
  // Written into the output directory before any dialog is made, so the alignment dialog finds
  // these distances when it opens.
  rm::SaveAlignmentSettings(align_folder, distances);
  const std::vector<Dialog> dialogs = {
      {"time_align",
       [&](Surroundings& x) {
         return std::make_unique<rm::dialogs::TimeAlignWindow>(nullptr, x.manager, x.link, std::vector<int>{0, 4},
                                                               align_folder);
       }},
      {"eq_fit",
       [](Surroundings& x) {
         // A measured speaker fitted to a house curve: the measurement, the target, the response now
         // and with the fitted bands.
         auto w = std::make_unique<rm::dialogs::EqFitWindow>(nullptr, x.manager, x.link, 2,
                                                             rm::test::MakeSyntheticMeasurement(11, 5).measurement,
                                                             QStringLiteral("ch3_door_woofer.txt"));
         // The target and upper range are set before the fit button is clicked so the fit uses
         // them; the change notification is sent by hand after set_selected.
         w->control(QStringLiteral("opt_target_house")).set_selected(true);
         w->send_notification(w->find(QStringLiteral("opt_target_house")), QStringLiteral("selectchanged"));
         w->control(QStringLiteral("edit_range_hi")).set_text(QStringLiteral("12000"));
         w->send_notification(w->find(QStringLiteral("btn_fit")), QStringLiteral("click"));
         return w;
       }},
      {"history",
       [](Surroundings&) {
         // Six steps of a tuning session, two of them undone.
         static rm::EditHistory history;
         // The history is static and kept between the three languages, so it is cleared each time
         // to record the same six steps again; for i = 5 band (2, 5) gets -1.5 × 6 = -9 dB.
         history.Clear();
         rm::SceneProfile p;
         for (int i = 0; i < 6; ++i) {
           rm::SceneProfile next = p;
           next.Band(i % 3, i)->eqGain = -1.5f * static_cast<float>(i + 1);
           history.Record(p, next, "step", i * 10000);
           p = next;
         }
         // Walks back to step 4 of the six recorded ones.
         history.WalkTo(p, 4);
         return std::make_unique<rm::dialogs::HistoryWindow>(nullptr, history);
       }},
      {"protection_rules",
       [](Surroundings& x) {
         // A tweeter output whose boost rule is switched off.
         static rm::MemoryConfigStore store;
         rm::OutputRules rules = rm::RoleDefaultRules(19);
         // Clearing the boost limit is what makes the dialog show that rule switched off.
         rules.maxBoostDb.reset();
         // Stored on output 4 of the shared manager, so it is still there when later dialogs and
         // languages run.
         x.manager.Protection().SetOwnRules(4, rules);
         return std::make_unique<rm::dialogs::ProtectionRulesWindow>(nullptr, x.manager.Protection(), store, 4, 19);
       }},
      {"compressors",
       [](Surroundings& x) { return std::make_unique<rm::dialogs::CompressorsWindow>(nullptr, x.manager, x.link); }},
      {"mixer_hi",
       [&](Surroundings& x) {
         return std::make_unique<rm::dialogs::MixerWindow>(nullptr, with_source(x, 5).manager, x.link);
       }},
      {"mixer_optical",
       [&](Surroundings& x) {
         return std::make_unique<rm::dialogs::MixerWindow>(nullptr, with_source(x, 0).manager, x.link);
       }},
      {"noise_threshold_2",
       [&](Surroundings& x) {
         return std::make_unique<rm::dialogs::NoiseThresholdWindow>(nullptr, with_source(x, 0).manager, x.link);
       }},
      {"noise_threshold_8",
       [&](Surroundings& x) {
         return std::make_unique<rm::dialogs::NoiseThresholdWindow>(nullptr, with_source(x, 4).manager, x.link);
       }},
      {"preference",
       [](Surroundings& x) {
         return std::make_unique<rm::dialogs::PreferenceWindow>(nullptr, x.manager, x.link, x.store);
       }},
      {"preference_remote",
       [](Surroundings& x) {
         // The remote control switched on, with its address, code and QR code.
         struct IdleTarget final : rm::remote::RemoteTarget {
           // Answers every query with an empty state and every edit with an empty string, so
           // nothing the service receives changes the model.
           rm::remote::RemoteState State() override { return {}; }
           std::string Apply(const rm::remote::RemoteEdit&) override { return {}; }
         };
         static IdleTarget target;
         // Built once, on the first call, with the clock of that call's surroundings; port 0 lets
         // the system pick a free port.
         static rm::remote::RemoteService service(target, x.clock);
         service.Start(QHostAddress(QHostAddress::LocalHost), 0);
         return std::make_unique<rm::dialogs::PreferenceWindow>(nullptr, x.manager, x.link, x.store, &service);
       }},
      {"mem_wr", [](Surroundings& x) { return std::make_unique<rm::dialogs::MemWrWindow>(nullptr, x.link, x.store); }},
      {"auto_cal",
       [](Surroundings& x) { return std::make_unique<rm::dialogs::AutoCalWindow>(nullptr, x.manager, x.link); }},
      {"update_fw",
       [](Surroundings& x) {
         auto w = std::make_unique<rm::dialogs::CUpdateFwWnd>(nullptr,
                                                              rm::dialogs::UpgradeContext{&x.link, &x.upgrade, {}, {}});
         // Opened before the path is set, so the path shown in the picture is the one given here.
         w->open();
         w->set_path(QStringLiteral("/home/user/firmware/RM-2260QPRO_MCU_UPG.bin"));
         return w;
       }},
      {"force_update",
       [](Surroundings& x) {
         auto w = std::make_unique<rm::dialogs::CForceUpdateWnd>(
             nullptr, rm::dialogs::UpgradeContext{&x.link, &x.upgrade, {}, {}},
             QStringLiteral("/tmp/rm2260-upgrade-Ab12Cd/MCU_UPG.bin"),
             QStringLiteral("/tmp/rm2260-upgrade-Ab12Cd/FLASH_UPG.bin"));
         w->open();
         return w;
       }},
  };
  bool ok = true;
  for (const char* language : {"en", "cn_zh", "ru"}) {
    texts.select(language);
    for (const Dialog& d : dialogs) {
      // Each window is built after the language is selected, so its texts come out in that
      // language.
      auto window = d.make(s);
      // Fitted before save() shows it, as it would be fitted when opened on a screen of that size.
      if (screen_area.isValid()) rm::ui::fit_to_area(*window, screen_area);
      // Using &= keeps going after a failed file and still reports it in the exit code.
      ok &= save(*window, QStringLiteral("%1/%2_%3.png").arg(out, d.name, language));
    }
  }
  // Exit code 0 only when every PNG was written, otherwise 1; a missing output-directory argument
  // has already returned 2.
  return ok ? 0 : 1;
}
