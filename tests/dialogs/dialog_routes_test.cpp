// Every feature dialog routes its notifications through a table; each table is checked against the
// layout the dialog loads: every control a route names exists, every event is one the toolkit
// sends, no two routes take the same notification, and no route lacks its handler.
#include <gtest/gtest.h>

#include <QDir>
#include <functional>
#include <memory>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/config_store.h"
#include "dialog_rig.h"
#include "dialogs/alignment/time_align_window.h"
#include "dialogs/autocal/auto_cal_window.h"
#include "dialogs/compressors/compressors_window.h"
#include "dialogs/debug_memory/mem_wr_window.h"
#include "dialogs/eq_fit/eq_fit_window.h"
#include "dialogs/history/history_window.h"
#include "dialogs/mixer/mixer_window.h"
#include "dialogs/noise_threshold/noise_threshold_window.h"
#include "dialogs/preferences/preference_window.h"
#include "dialogs/scenes/scene_window.h"
#include "dialogs/upgrade/force_update_window.h"
#include "dialogs/upgrade/update_fw_window.h"
#include "model/history/edit_history.h"
#include "model/sync/null_main_view.h"
#include "support/synthetic_measurement.h"
#include "ui/layout_loader.h"
#include "ui/notifications.h"
#include "ui/notify_route.h"
#include "upgrade/firmware_upgrade.h"

namespace rm::dialogs::test {
namespace {

// A dialog as it opens, with the table it routes by.
struct Opened {
  std::unique_ptr<ui::Window> window;
  std::vector<ui::NotifyRoute> routes;
};

template <class W>
Opened opened(std::unique_ptr<W> w) {
  // The routes are read before the move, because w is empty once its window has moved into the
  // result.
  std::vector<ui::NotifyRoute> routes = w->notify_routes();
  return {std::move(w), std::move(routes)};
}

// Members start in order, so rig exists before upgrade binds to its link.
struct Surroundings {
  DialogRig rig;
  MemoryConfigStore store;
  upgrade::FirmwareUpgrade upgrade{rig.link};
  NullMainView view;
  EditHistory history;
};

struct DialogCase {
  const char* name;
  std::function<Opened(Surroundings&)> open;
};

// Lets gtest name a failing case by its dialog name instead of its bytes.
void PrintTo(const DialogCase& c, std::ostream* os) { *os << c.name; }

const DialogCase kDialogs[] = {
    {"time_align",
     [](Surroundings& x) {
       return opened(
           std::make_unique<TimeAlignWindow>(nullptr, x.rig.manager, x.rig.link, std::vector<int>{0, 4},
                                             QDir::temp().filePath(QStringLiteral("rm_routes_align")).toStdString()));
     }},
    {"auto_cal",
     [](Surroundings& x) { return opened(std::make_unique<AutoCalWindow>(nullptr, x.rig.manager, x.rig.link)); }},
    {"compressors",
     [](Surroundings& x) { return opened(std::make_unique<CompressorsWindow>(nullptr, x.rig.manager, x.rig.link)); }},
    {"eq_fit",
     [](Surroundings& x) {
       return opened(std::make_unique<EqFitWindow>(nullptr, x.rig.manager, x.rig.link, 2,
                                                   rm::test::MakeSyntheticMeasurement(11, 5).measurement,
                                                   QStringLiteral("ch3.txt")));
     }},
    {"history", [](Surroundings& x) { return opened(std::make_unique<HistoryWindow>(nullptr, x.history)); }},
    {"mem_wr", [](Surroundings& x) { return opened(std::make_unique<MemWrWindow>(nullptr, x.rig.link, x.store)); }},
    {"mixer",
     [](Surroundings& x) {
       x.rig.manager.LiveProfile().currentSource = 5;  // the high-level source: every kind of row
       return opened(std::make_unique<MixerWindow>(nullptr, x.rig.manager, x.rig.link));
     }},
    {"noise_threshold",
     [](Surroundings& x) {
       return opened(std::make_unique<NoiseThresholdWindow>(nullptr, x.rig.manager, x.rig.link));
     }},
    {"preference",
     [](Surroundings& x) {
       return opened(std::make_unique<PreferenceWindow>(nullptr, x.rig.manager, x.rig.link, x.store));
     }},
    {"scene",
     [](Surroundings& x) {
       // The window is opened before its routes are read; a failed open is reported, but the
       // routes are still checked.
       auto w = std::make_unique<CSceneWnd>(nullptr, x.rig.manager, x.rig.link, x.view, SceneMode::Load);
       EXPECT_TRUE(w->open());
       return opened(std::move(w));
     }},
    {"update_fw",
     [](Surroundings& x) {
       auto w = std::make_unique<CUpdateFwWnd>(nullptr, UpgradeContext{&x.rig.link, &x.upgrade, {}, {}});
       EXPECT_TRUE(w->open());
       return opened(std::move(w));
     }},
    {"force_update",
     [](Surroundings& x) {
       auto w = std::make_unique<CForceUpdateWnd>(nullptr, UpgradeContext{&x.rig.link, &x.upgrade, {}, {}},
                                                  QStringLiteral("MCU_UPG.bin"), QStringLiteral("FLASH_UPG.bin"));
       EXPECT_TRUE(w->open());
       return opened(std::move(w));
     }},
};

// Whether a control of the window answers to the route's pattern: its name, its row pattern, or a
// name prefix ending in '*'.
bool names_a_control(const ui::Window& window, const char* route) {
  const QString pattern = QLatin1String(route);
  // Checks every widget under the window, so controls inside nested containers count too.
  for (const QWidget* w : window.findChildren<QWidget*>()) {
    const QString name = w->objectName();
    const QString row_pattern = w->property(ui::kPatternProperty).toString();
    // With a '*', only a name prefix is compared: "box_enable_*" matches "box_enable_4". Without
    // one, the pattern has to equal either the name or the row pattern that a generated row
    // carries.
    if (pattern.endsWith(QLatin1Char('*')) ? name.startsWith(pattern.chopped(1))
                                           : (name == pattern || row_pattern == pattern)) {
      return true;
    }
  }
  return false;
}

class DialogRoutes : public ::testing::TestWithParam<DialogCase> {};

TEST_P(DialogRoutes, EveryRouteNamesAControlOfTheLayoutAndAToolkitEvent) {
  Surroundings x;
  const Opened d = GetParam().open(x);
  // An empty table would make the checks below pass without testing anything.
  ASSERT_FALSE(d.routes.empty());
  for (const ui::NotifyRoute& route : d.routes) {
    EXPECT_TRUE(names_a_control(*d.window, route.pattern)) << route.pattern;
    EXPECT_TRUE(ui::is_notification_name(route.event)) << route.pattern << " " << route.event;
    EXPECT_TRUE(route.handler) << route.pattern << " " << route.event;
  }
}

TEST_P(DialogRoutes, NoTwoRoutesTakeTheSameNotification) {
  Surroundings x;
  const Opened d = GetParam().open(x);
  // Holds each (pattern, event) pair already seen; insert returns false for the second route that
  // takes the same pair.
  std::set<std::pair<std::string, std::string>> taken;
  for (const ui::NotifyRoute& route : d.routes) {
    EXPECT_TRUE(taken.insert({route.pattern, route.event}).second) << route.pattern << " " << route.event;
  }
}

// Names each instance after its case, so the names have to stay valid test names, as these are
// with underscores.
INSTANTIATE_TEST_SUITE_P(Dialogs, DialogRoutes, ::testing::ValuesIn(kDialogs),
                         [](const ::testing::TestParamInfo<DialogCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rm::dialogs::test
