/*
 * Handles the scene menu's file items: a file dialog picks a path, the preset functions read or
 * write a scene or whole-configuration file, and the view reports the result by message key. Every
 * successful save or load calls the screen's mark_saved hook, and loaded content goes to the
 * connection controller's PushOrShow. While connected, saving a whole configuration first reads it
 * from the link on a worker thread under the loading window. Loading one while connected first
 * asks the user and runs the backup step before the content is stored.
 */
#include "app/panels/scene_file_panel.h"

#include <QFileInfo>
#include <filesystem>
#include <memory>

#include "base/log.h"
#include "model/sync/connection_controller.h"
#include "model/sync/scene_threads.h"
#include "preset/preset_file.h"
#include "ui/file_dialog.h"
#include "ui/message_box.h"
#include "ui/text_manager.h"

namespace rm::app {
namespace {

// Built from the UTF-16 form so non-ASCII characters in the chosen path are kept.
std::filesystem::path ToPath(const QString& path) { return std::filesystem::path(path.toStdU16String()); }

// A chosen name without an extension gets the default one.
QString WithExtension(const QString& path, std::string_view extension) {
  // With extension "spf", "C:/a/b" becomes "C:/a/b.spf", while "C:/a/b.txt" already has a suffix
  // and is returned as it is.
  const QString ext =
      QLatin1Char('.') + QString::fromLatin1(extension.data(), static_cast<qsizetype>(extension.size()));
  return QFileInfo(path).suffix().isEmpty() ? path + ext : path;
}

// A language code starting with "cn" picks the Chinese dialog filters; any other language gets the
// English ones.
bool Chinese() { return ui::TextManager::instance().current().startsWith(QLatin1String("cn")); }

}  // namespace

SceneFilePanel::SceneFilePanel(MainScreen& screen, ConnectionController& controller, MainView& view)
    : Panel(screen), controller_(controller), view_(view), backup_(screen.window, screen.link, screen.manager, view) {
  menu_routes_ = {
      {"scene_item_load_file", on(&SceneFilePanel::on_load_scene), "scene file load"},
      {"scene_item_save_file", on(&SceneFilePanel::on_save_scene), "scene file save"},
      {"scene_item_load_whole", on(&SceneFilePanel::on_load_whole), "whole-configuration file load"},
      {"scene_item_save_whole", on(&SceneFilePanel::on_save_whole), "whole-configuration file save"},
  };
}

QString SceneFilePanel::scene_filter() {
  return Chinese() ? QStringLiteral("场景配置文件(*.spf);;所有文件(*.*)")
                   : QStringLiteral("Scene Profile(*.spf);;All Files(*.*)");
}

QString SceneFilePanel::whole_filter() {
  return Chinese() ? QStringLiteral("整机配置文件(*.wpf);;所有文件(*.*)")
                   : QStringLiteral("Whole Config Profile(*.wpf);;All Files(*.*)");
}

// A running controller worker counts as not connected, so the file operations then skip the device
// read, the question and the backup.
bool SceneFilePanel::connected() const { return link().is_open() && !controller_.WorkerRunning(); }

void SceneFilePanel::on_save_scene(const ui::MenuItemRecord&) {
  logf("EqualizerManager::SaveSenceConfigToFile\n");
  QString path = ui::FileDialog::save_file(&window(), QString(), scene_filter());
  // An empty path ends the operation with no file written and no message.
  if (path.isEmpty()) return;
  path = WithExtension(path, kSceneFileExtension);
  logf("GetSaveFileName %s ok\n", path.toUtf8().constData());
  const PresetResult r = WriteSceneFile(SceneContentOf(manager()), ToPath(path));
  // The unsaved mark is dropped only on success; the message shows either the saved key or the
  // failure's own key.
  if (r.ok()) saved();
  view_.ShowMessage(MessageRequest{std::string(r.ok() ? kPresetSavedKey : r.messageKey()), {}, false});
}

void SceneFilePanel::on_load_scene(const ui::MenuItemRecord&) {
  logf("EqualizerManager::LoadSenceConfigFromFile\n");
  const QString path = ui::FileDialog::open_file(&window(), QString(), scene_filter());
  if (path.isEmpty()) return;
  logf("GetOpenFileName %s ok\n", path.toUtf8().constData());
  const PresetResult r = ReadSceneFile(ToPath(path), manager());
  // A failed read shows its message key and pushes nothing.
  if (!r.ok()) {
    view_.ShowMessage(MessageRequest{std::string(r.messageKey()), {}, false});
    return;
  }
  saved();
  // Only after a successful read is the scene marked saved and handed to the controller.
  controller_.PushOrShow(ConnectionController::Push::kLiveScene);
}

void SceneFilePanel::on_save_whole(const ui::MenuItemRecord&) {
  logf("EqualizerManager::SaveWholeConfigToFile\n");
  QString path = ui::FileDialog::save_file(&window(), QString(), whole_filter());
  if (path.isEmpty()) return;
  path = WithExtension(path, kWholeFileExtension);
  logf("GetSaveFileName %s ok\n", path.toUtf8().constData());
  // Without a usable link the file is written from the model as it stands, with no device read.
  if (!connected()) {
    write_whole(path);
    return;
  }
  view_.ShowLoading();
  // The worker body gets only the link pointer and the stop flag; the panel itself is used only in
  // the completion callback.
  DeviceLink* link = &this->link();
  worker_.start<RunResult>(
      &window(),
      [link](const std::atomic<bool>& stop) {
        logf("SaveWholeSceneThread start!\n");
        const RunResult r = ReadWholeConfiguration(*link, stop);
        logf("SaveWholeSceneThread end!\n");
        return r;
      },
      [this, path](RunResult r) {
        view_.CloseLoading();
        // Without every slot the file would claim settings the amplifier does not hold.
        if (r != RunResult::Done) {
          view_.ShowMessage(MessageRequest{"whole_read_failed", {}, false});
          return;
        }
        write_whole(path);
      });
}

void SceneFilePanel::write_whole(const QString& path) {
  const PresetResult r = WriteWholeFile(WholeContentOf(manager()), ToPath(path));
  if (r.ok()) saved();
  view_.ShowMessage(MessageRequest{std::string(r.ok() ? kPresetSavedKey : r.messageKey()), {}, false});
}

void SceneFilePanel::on_load_whole(const ui::MenuItemRecord&) {
  logf("EqualizerManager::LoadWholeConfigFromFile\n");
  const QString path = ui::FileDialog::open_file(&window(), QString(), whole_filter());
  if (path.isEmpty()) return;
  logf("GetOpenFileName %s ok\n", path.toUtf8().constData());
  // The file is checked before anything else: a bad file costs neither a question nor a backup.
  auto content = std::make_shared<WholeFileContent>();
  const PresetResult r = ReadWholeFile(ToPath(path), *content);
  if (!r.ok()) {
    view_.ShowMessage(MessageRequest{std::string(r.messageKey()), {}, false});
    return;
  }
  // Without a usable link the content is stored and pushed at once, with no question or backup.
  if (!connected()) {
    store_and_push(*content);
    return;
  }
  // A declined question leaves the live tune unchanged.
  if (!view_.AskQuestion(MessageRequest{"whole_load_ask", {}, false})) return;
  back_up_then_load(content);
}

void SceneFilePanel::back_up_then_load(std::shared_ptr<WholeFileContent> content) {
  // The content is stored only when the backup step reports go_on true; otherwise the live tune
  // stays as it was.
  backup_.run(BackupStep::OnFailure::Stop, [this, content](bool go_on) {
    if (go_on) store_and_push(*content);
  });
}

void SceneFilePanel::saved() {
  // mark_saved is a std::function that may be empty, and calling an empty one would throw.
  if (screen_.mark_saved) screen_.mark_saved();
}

void SceneFilePanel::store_and_push(const WholeFileContent& content) {
  // The content is stored in the model before the mark is dropped and the push is requested.
  StoreWholeContent(manager(), content);
  saved();
  controller_.PushOrShow(ConnectionController::Push::kWholeConfiguration);
}

}  // namespace rm::app
