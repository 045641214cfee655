// The scene window and the scene menu on the virtual amplifier: load, save under a name, delete,
// the overwrite question, a name used by another slot, erased names, nothing while disconnected;
// the file items with the backup before a whole load; auto-save entries; screenshots of the scene
// window and the name entry in every language, checked for clipped texts.
#include <QAbstractButton>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/backup_step.h"
#include "app/device_backend.h"
#include "app/main_timers.h"
#include "app/main_window.h"
#include "app/panels/scene_panel.h"
#include "app/connected_window.h"
#include "dialogs/scenes/scene_window.h"
#include "link/device_link.h"
#include "link/dsp_subcommands.h"
#include "sim/amp_profile.h"
#include "model/edit/scene_slots.h"
#include "model/sync/connection_controller.h"
#include "model/units/scene_name_codec.h"
#include "preset/preset_file.h"
#include "sim/virtual_amplifier.h"
#include "support/eventually.h"
#include "ui/file_dialog.h"
#include "ui/menu.h"
#include "ui/name_entry.h"
#include "ui/text_manager.h"

namespace rm::app::test {
namespace {

using dialogs::CSceneWnd;
using dialogs::SceneMode;

QString tr(const QString& key) { return ui::TextManager::instance().translate(QStringLiteral("${%1}").arg(key)); }

std::string DeviceName(sim::VirtualAmplifier& amp, int n) {
  std::string out;
  amp.with_device([&](sim::AmpDevice& d) {
    const auto& raw = d.name(n);
    out.assign(reinterpret_cast<const char*>(raw.data()), raw.size());
  });
  // Erased flash (every byte with its lowest bit set) holds no name.
  if (std::all_of(out.begin(), out.end(), [](char b) { return (b & 1) != 0; })) return {};
  return out.substr(0, out.find('\0'));
}

// Every label and button of a window shows its whole text.
void ExpectNothingClipped(QWidget* root, const QString& where) {
  for (QWidget* w : root->findChildren<QWidget*>()) {
    QString text;
    if (auto* label = qobject_cast<QLabel*>(w)) text = label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(w)) text = button->text();
    if (text.isEmpty() || !w->isVisibleTo(root)) continue;
    const int needed = QFontMetrics(w->font()).horizontalAdvance(text) + (qobject_cast<QAbstractButton*>(w) ? 8 : 0);
    EXPECT_LE(needed, w->width()) << where.toStdString() << ": " << w->objectName().toStdString() << " \""
                                  << text.toStdString() << "\"";
  }
}

class SceneWindowTest : public ConnectedWindowTest {
 protected:
  void TearDown() override {
    ScenePanel::set_window_hook({});
    ui::NameEntry::reset_hooks();
    ui::FileDialog::reset_hooks();
    ConnectedWindowTest::TearDown();
  }

  // A connected window; `seed` prepares the amplifier on a link of its own first.
  void open_window(const std::function<void(DeviceLink&)>& seed = nullptr, const char* language = "en") {
    MainWindowOptions window_options;
    window_options.language = QLatin1String(language);
    window_options.dpi = 96;
    // The factory tweeter (20 Hz at 6 dB/oct) breaks its driver protection rules; scenes and files
    // made from it would be held or warned about, which the protection's own tests cover.
    ASSERT_NO_FATAL_FAILURE(open_connected_window(window_options, prompt_amplifier(), [&](DeviceLink& link) {
      ASSERT_TRUE(link.Filter_Ctrl(0, 0, 4, 2, 3400, 2, 0, true));
      if (seed) seed(link);
    }));
  }

  void menu_item(const char* name) {
    auto record = std::make_unique<ui::MenuItemRecord>();
    record->name = QLatin1String(name);
    window_->post_to_self(PostedMessage{WindowSlot::Main, ui::WM_MENU_ITEM, 0, std::move(record)});
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }

  // Opens the scene window from its menu item and runs `use` on it; false when no window opened.
  bool with_scene_window(const char* item, const std::function<void(CSceneWnd&)>& use) {
    bool opened = false;
    ScenePanel::set_window_hook([&](CSceneWnd& w) {
      opened = true;
      // The current-scene query is answered first.
      EXPECT_TRUE(pump_until([&] { return w.current_scene_asked(); }));
      use(w);
      EXPECT_TRUE(pump_until([&] { return !w.busy() && !w.loading_shown(); }));
    });
    menu_item(item);
    return opened;
  }

  static void click(CSceneWnd& w, const char* button) {
    w.send_notification(w.find(QLatin1String(button)), QLatin1String(ui::event::kClick));
  }

  static void seed_scene(DeviceLink& link, int n, const std::string& name) {
    std::string field = name;
    field.resize(16, '\0');
    ASSERT_TRUE(link.SetSceneName(static_cast<uint8_t>(n), field));
    ASSERT_TRUE(link.SaveScene(static_cast<uint8_t>(n), 0));  // the live settings into slot n
  }
};

struct SaveCase {
  const char* name;
  int row;
  std::vector<int> answers;        // message boxes, in order
  std::optional<QString> entered;  // the name entry
  std::string device_name;         // slot row+1 on the amplifier afterwards
  QString row_text;                // its row afterwards
  QString last_box_key;            // the last message box shown
  bool saved;
};

class SceneSave : public SceneWindowTest, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(SceneSave, AsksSendsAndRefusesAsTheSlotsRequire) {
  const SaveCase& c = GetParam();
  open_window([](DeviceLink& link) {
    seed_scene(link, 2, "Old");
    seed_scene(link, 4, "Road");
  });
  for (int a : c.answers) ui::MessageBox::set_next_answer(a);
  if (c.entered) ui::NameEntry::set_next_text(c.entered);
  ASSERT_TRUE(with_scene_window("scene_item_saveas_scene", [&](CSceneWnd& w) {
    EXPECT_EQ(w.mode(), SceneMode::SaveAs);
    w.select_row(c.row);
    click(w, "confirm_btn");
  }));
  EXPECT_EQ(DeviceName(*amp_, c.row + 1), c.device_name);
  EXPECT_EQ(QString::fromStdString(SceneSlotText(window_->manager(), c.row + 1)), c.row_text);
  ASSERT_TRUE(ui::MessageBox::last_shown().has_value());
  EXPECT_TRUE(ui::MessageBox::last_shown()->text.startsWith(tr(c.last_box_key).section(QLatin1Char('%'), 0, 0)))
      << ui::MessageBox::last_shown()->text.toStdString();
  // A save makes its slot the current scene; a refused one leaves the current scene alone.
  if (c.saved) EXPECT_EQ(window_->manager().Device().currentSceneId, c.row + 1);
  else EXPECT_NE(window_->manager().Device().currentSceneId, c.row + 1);
}

INSTANTIATE_TEST_SUITE_P(Scenes, SceneSave,
                         ::testing::Values(
                             // An empty slot is not asked about; the acknowledgement brings the saved notice.
                             SaveCase{"EmptySlot",
                                      2,
                                      {1},
                                      QStringLiteral("Road trip"),
                                      "Road trip",
                                      QStringLiteral("Road trip"),
                                      QStringLiteral("save_scene_ok"),
                                      true},
                             // A named slot is asked about first; Cancel ends there.
                             SaveCase{"NamedSlotCancelled",
                                      1,
                                      {0},
                                      std::nullopt,
                                      "Old",
                                      QStringLiteral("Old"),
                                      QStringLiteral("save_scene_overwrite"),
                                      false},
                             SaveCase{"NamedSlotOverwritten",
                                      1,
                                      {1, 1},
                                      QStringLiteral("New"),
                                      "New",
                                      QStringLiteral("New"),
                                      QStringLiteral("save_scene_ok"),
                                      true},
                             // The name of slot 4 into slot 3: refused, nothing sent, the slot keeps its (empty) name.
                             SaveCase{"NameOfAnotherSlot",
                                      2,
                                      {1},
                                      QStringLiteral("Road"),
                                      "",
                                      QString(),
                                      QStringLiteral("same_name_tips"),
                                      false},
                             SaveCase{"NotEncodable",
                                      2,
                                      {1},
                                      QString::fromUtf8("\xF0\x9F\x98\x80"),
                                      "",
                                      QString(),
                                      QStringLiteral("scene_name_not_encodable"),
                                      false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(SceneWindowTest, LoadCopiesTheSlotIntoTheLiveSettingsAndShowsThem) {
  open_window([](DeviceLink& link) {
    const int32_t reversed[] = {1};
    ASSERT_TRUE(link.Phase_Ctrl(0, 0, 0, 0, reversed, true));
    seed_scene(link, 3, "Phase");
    const int32_t normal[] = {0};
    ASSERT_TRUE(link.Phase_Ctrl(0, 0, 0, 0, normal, true));
  });
  ASSERT_EQ(window_->manager().LiveProfile().outputs.at(0)->phase, 0);
  ui::MessageBox::set_next_answer(1);
  ASSERT_TRUE(with_scene_window("scene_item_load_scene", [&](CSceneWnd& w) { w.activate_row(2); }));
  EXPECT_TRUE(ui::MessageBox::last_shown()->text.contains(QStringLiteral("Phase")));
  EXPECT_EQ(window_->manager().LiveProfile().outputs.at(0)->phase, 1);
  EXPECT_EQ(window_->manager().Device().currentSceneId, 3);
  amp_->with_device([](sim::AmpDevice& d) { EXPECT_EQ(d.current_scene(), 3); });
}

TEST_F(SceneWindowTest, DeleteAsksNothingAndEmptiesTheRow) {
  open_window([](DeviceLink& link) { seed_scene(link, 5, "Gone"); });
  uint16_t before = 0;
  amp_->with_device([&](sim::AmpDevice& d) { before = d.valid_mask(); });
  ASSERT_NE(before & (1u << 4), 0u);
  ASSERT_TRUE(with_scene_window("scene_item_delete_scene", [&](CSceneWnd& w) {
    EXPECT_EQ(w.row_text(4), QStringLiteral("Gone"));
    w.select_row(4);
    click(w, "confirm_btn");
    // The row empties once the amplifier has acknowledged the delete.
    EXPECT_TRUE(pump_until([&] { return w.row_text(4).isEmpty(); })) << w.row_text(4).toStdString();
  }));
  EXPECT_EQ(ui::MessageBox::shown_count(), 0);
  amp_->with_device([&](sim::AmpDevice& d) { EXPECT_EQ(d.valid_mask() & (1u << 4), 0u); });
}

TEST_F(SceneWindowTest, ARefusedSaveOrDeleteLeavesTheSlotAsItWas) {
  constexpr uint8_t kSave = 0x08, kDelete = 0x0A;
  for (const uint8_t sub : {kSave, kDelete}) {
    SCOPED_TRACE(sub == kSave ? "save" : "delete");
    open_window([](DeviceLink& link) { seed_scene(link, 2, "Old"); });
    sim::FaultPlan refuse;
    refuse.not_ready = sim::CommandMatch{CMD_FLASH, sub, 0, 1};
    amp_->set_faults(refuse);
    if (sub == kSave) {
      ui::MessageBox::set_next_answer(1);  // overwrite the named slot
      ui::NameEntry::set_next_text(QStringLiteral("New"));
    }
    ui::MessageBox::set_next_answer(1);  // the notice that the amplifier did not take it
    ASSERT_TRUE(
        with_scene_window(sub == kSave ? "scene_item_saveas_scene" : "scene_item_delete_scene", [&](CSceneWnd& w) {
          w.select_row(1);
          click(w, "confirm_btn");
          EXPECT_TRUE(pump_until([&] { return !w.busy(); }));
          EXPECT_EQ(w.row_text(1), QStringLiteral("Old"));
        }));
    EXPECT_EQ(DeviceName(*amp_, 2), "Old");
    EXPECT_EQ(QString::fromStdString(SceneSlotText(window_->manager(), 2)), QStringLiteral("Old"));
    ASSERT_TRUE(ui::MessageBox::last_shown().has_value());
    EXPECT_EQ(ui::MessageBox::last_shown()->text, tr(QStringLiteral("scene_not_taken")));
    window_.reset();
  }
}

TEST_F(SceneWindowTest, ErasedNamesShowEmptyRowsAndTheCurrentSceneIsHighlighted) {
  open_window([](DeviceLink& link) {
    seed_scene(link, 6, "Six");
    ASSERT_TRUE(link.ReadScene(6, 0));  // the amplifier's current scene is now 6
  });
  amp_->with_device([](sim::AmpDevice& d) { d.name(7).fill(0xFF); });
  window_->controller().Connect(true);  // disconnect
  window_->controller().Connect(true);  // and read the names again
  ASSERT_TRUE(connected());
  ASSERT_TRUE(with_scene_window("scene_item_load_scene", [&](CSceneWnd& w) {
    EXPECT_EQ(w.row_text(6), QString());
    EXPECT_EQ(w.row_text(5), QStringLiteral("Six"));
    EXPECT_EQ(w.highlighted_row(), 5);
  }));
}

TEST_F(SceneWindowTest, NothingOpensWhileDisconnected) {
  open_window();
  window_->controller().Connect(true);
  ASSERT_TRUE(pump_until([&] { return window_->connect_button_state() == ConnectButton::Disconnected; }));
  for (const char* item : {"scene_item_load_scene", "scene_item_saveas_scene", "scene_item_delete_scene"}) {
    EXPECT_FALSE(with_scene_window(item, [](CSceneWnd&) {})) << item;
  }
}

TEST_F(SceneWindowTest, WholeLoadAsksBacksUpThenPushes) {
  open_window([](DeviceLink& link) { seed_scene(link, 1, "Before"); });
  // A file whose slot 1 is named differently.
  window_->manager().SetSceneName(1, "After");
  const QString file = QDir::current().filePath(QStringLiteral("whole.wpf"));
  ASSERT_TRUE(WriteWholeFile(WholeContentOf(window_->manager()), file.toStdString()).ok());
  window_->manager().SetSceneName(1, "Before");

  qputenv("XDG_DATA_HOME", QDir::current().filePath(QStringLiteral("data")).toUtf8());
  ui::FileDialog::set_next_file(file);
  ui::MessageBox::set_next_answer(1);  // the question
  ui::MessageBox::set_next_answer(1);  // where the backup is
  menu_item("scene_item_load_whole");
  ASSERT_TRUE(pump_until([&] { return DeviceName(*amp_, 1) == "After" && !window_->controller().WorkerRunning(); }));
  qunsetenv("XDG_DATA_HOME");

  const QDir backups(QDir::current().filePath(QStringLiteral("data/rm2260-control/backups")));
  const QStringList files = backups.entryList({QStringLiteral("whole-*.wpf")}, QDir::Files);
  ASSERT_EQ(files.size(), 1);
  // The backup holds what the amplifier held before the load.
  EqualizerManager backed_up;
  ASSERT_TRUE(ReadWholeFile(backups.filePath(files.front()).toStdString(), backed_up).ok());
  EXPECT_EQ(backed_up.SceneName(1), std::optional<std::string>("Before"));
}

// A backup that cannot be written (the data folder is a file) stops the overwrite, or asks whether
// to go on where the caller allows it; the answer decides.
TEST_F(SceneWindowTest, FailedBackupStopsOrAsks) {
  open_window();
  QFile blocker(QDir::current().filePath(QStringLiteral("not_a_folder")));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  qputenv("XDG_DATA_HOME", blocker.fileName().toUtf8());
  struct Case {
    BackupStep::OnFailure on_failure;
    int answer;
    bool go_on;
    const char* text_key;
  };
  for (const Case& c : {Case{BackupStep::OnFailure::Stop, 1, false, "backup_failed"},
                        Case{BackupStep::OnFailure::Ask, 1, true, "backup_failed_ask"},
                        Case{BackupStep::OnFailure::Ask, 0, false, "backup_failed_ask"}}) {
    BackupStep step(*window_, window_->link(), window_->manager(), *window_);
    ui::MessageBox::set_next_answer(c.answer);
    std::optional<bool> result;
    ASSERT_TRUE(step.run(c.on_failure, [&](bool go_on) { result = go_on; }));
    ASSERT_TRUE(pump_until([&] { return result.has_value(); })) << c.text_key;
    EXPECT_EQ(*result, c.go_on) << c.text_key;
    ASSERT_TRUE(ui::MessageBox::last_shown().has_value());
    EXPECT_EQ(ui::MessageBox::last_shown()->text, tr(QString::fromLatin1(c.text_key)));
  }
  qunsetenv("XDG_DATA_HOME");
}

TEST_F(SceneWindowTest, WholeSaveReadsTheSlotsFromTheAmplifierFirst) {
  const std::string chinese = EncodeSceneName("主驾场景").bytes;
  open_window([&](DeviceLink& link) { seed_scene(link, 2, chinese); });
  // The model's slot 2 differs from the amplifier's until the save reads it.
  window_->manager().SetSceneName(2, "stale");
  ui::FileDialog::set_next_file(QDir::current().filePath(QStringLiteral("all")));  // no extension given
  ui::MessageBox::set_next_answer(1);
  menu_item("scene_item_save_whole");
  const QString file = QDir::current().filePath(QStringLiteral("all.wpf"));
  ASSERT_TRUE(pump_until([&] { return ui::MessageBox::shown_count() == 1; }));
  EXPECT_EQ(ui::MessageBox::last_shown()->text, tr(QStringLiteral("profile_save_ok")));
  EqualizerManager read;
  ASSERT_TRUE(ReadWholeFile(file.toStdString(), read).ok());
  EXPECT_EQ(QString::fromStdString(SceneSlotText(read, 2)), QStringLiteral("主驾场景"));
}

TEST_F(SceneWindowTest, SceneFileSavedThenLoadedIsPushed) {
  open_window();
  window_->manager().LiveProfile().outputs.at(0)->phase = 1;
  ui::FileDialog::set_next_file(QDir::current().filePath(QStringLiteral("one.spf")));
  ui::MessageBox::set_next_answer(1);
  menu_item("scene_item_save_file");
  EXPECT_EQ(ui::MessageBox::last_shown()->text, tr(QStringLiteral("profile_save_ok")));

  window_->manager().LiveProfile().outputs.at(0)->phase = 0;
  ui::FileDialog::set_next_file(QDir::current().filePath(QStringLiteral("one.spf")));
  menu_item("scene_item_load_file");
  ASSERT_TRUE(connected());
  EXPECT_EQ(window_->manager().LiveProfile().outputs.at(0)->phase, 1);
  const sim::ChannelFamily* phases = sim::find_channel_family(DSP_PHASE_CH);
  ASSERT_NE(phases, nullptr);
  amp_->with_device([&](sim::AmpDevice& d) { EXPECT_EQ(*d.live().entry(*phases, 0, 0), 1); });

  // A file that cannot be written says so.
  ui::FileDialog::set_next_file(QDir::current().filePath(QStringLiteral("missing/folder/two.spf")));
  ui::MessageBox::set_next_answer(1);
  menu_item("scene_item_save_file");
  EXPECT_EQ(ui::MessageBox::last_shown()->text, tr(QStringLiteral("profile_create_error")));
}

TEST_F(SceneWindowTest, AutoSaveWritesAtOnceAndAnEntryLoadsItsFile) {
  open_window();
  const ui::Control entry = window_->control(QStringLiteral("autoSave0"));
  ASSERT_EQ(entry.text(), QStringLiteral("--:--"));
  window_->manager().LiveProfile().mainVolume = 20;
  window_->send_notification(window_->find(QStringLiteral("enableAutoSave")), QLatin1String(ui::event::kClick));
  ASSERT_TRUE(window_->auto_save_enabled());
  // The entry names the file written at once, in the working folder.
  const QString label = entry.text();
  ASSERT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d$")).match(label).hasMatch()) << label.toStdString();
  const QString path =
      QDir::current().filePath(QStringLiteral("autoSave/%1.spf").arg(QString(label).remove(QLatin1Char(':'))));
  EXPECT_TRUE(QFileInfo::exists(path)) << path.toStdString();
  // The timer's step fills the next entry.
  ASSERT_TRUE(window_->fire_timer(kAutoSaveTimer));
  EXPECT_NE(window_->control(QStringLiteral("autoSave1")).text(), QStringLiteral("--:--"));

  // Loading the first entry brings its settings back and pushes them.
  window_->manager().LiveProfile().mainVolume = 5;
  window_->send_notification(window_->find(QStringLiteral("autoSave0")), QLatin1String(ui::event::kClick));
  ASSERT_TRUE(connected());
  EXPECT_EQ(window_->manager().LiveProfile().mainVolume, 20);
  // An entry that stands for no file does nothing.
  window_->manager().LiveProfile().mainVolume = 7;
  window_->send_notification(window_->find(QStringLiteral("autoSave5")), QLatin1String(ui::event::kClick));
  EXPECT_EQ(window_->manager().LiveProfile().mainVolume, 7);
}

class SceneScreens : public SceneWindowTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(SceneScreens, EveryModeAndTheNameEntryShowTheirWholeTexts) {
  const QString language = QLatin1String(GetParam());
  open_window([](DeviceLink& link) { seed_scene(link, 2, EncodeSceneName("主驾场景").bytes); }, GetParam());
  const QString folder = qEnvironmentVariable("RM_SCREENSHOT_DIR");
  const char* items[] = {"scene_item_load_scene", "scene_item_saveas_scene", "scene_item_delete_scene"};
  for (int m = 0; m < 3; ++m) {
    ASSERT_TRUE(with_scene_window(items[m], [&](CSceneWnd& w) {
      w.show();
      w.select_row(4);
      QCoreApplication::processEvents();
      EXPECT_EQ(w.row_text(1), QStringLiteral("主驾场景"));
      const QString where = QStringLiteral("scene_%1_%2").arg(m).arg(language);
      ExpectNothingClipped(&w, where);
      if (!folder.isEmpty()) w.grab().save(QDir(folder).filePath(where + QStringLiteral(".png")));
      w.hide();
    }));
  }
  // The name entry, as save-as opens it.
  ui::Window::set_modal_hook([&](ui::Window& w) {
    w.show();
    QCoreApplication::processEvents();
    const QString where = QStringLiteral("name_entry_%1").arg(language);
    ExpectNothingClipped(&w, where);
    if (!folder.isEmpty()) w.grab().save(QDir(folder).filePath(where + QStringLiteral(".png")));
    return 0;
  });
  ui::NameEntry::ask(window_.get(), QStringLiteral("${save_as_scene}"), QStringLiteral("主驾场景"));
  ui::Window::set_modal_hook({});
}

INSTANTIATE_TEST_SUITE_P(Scenes, SceneScreens, ::testing::Values("en", "cn_zh", "ru"));

}  // namespace
}  // namespace rm::app::test
