#pragma once
// The file items of the scene menu: a scene file (.spf) or a whole configuration (.wpf) saved or
// loaded. A loaded file is pushed to the amplifier when one is connected; a whole configuration is
// read from the amplifier before it is saved, and backed up from it before a load replaces it.
#include "app/backup_step.h"
#include "app/panels/panel.h"
#include "ui/worker_thread.h"

namespace rm {
class ConnectionController;
class MainView;
struct WholeFileContent;
}  // namespace rm

namespace rm::app {

class SceneFilePanel final : public Panel {
 public:
  SceneFilePanel(MainScreen& screen, ConnectionController& controller, MainView& view);

  // The file filters of the dialogs in the current language (Chinese or English).
  static QString scene_filter();
  static QString whole_filter();

 private:
  void on_save_scene(const ui::MenuItemRecord& item);
  void on_load_scene(const ui::MenuItemRecord& item);
  void on_save_whole(const ui::MenuItemRecord& item);
  void on_load_whole(const ui::MenuItemRecord& item);

  bool connected() const;
  void write_whole(const QString& path);
  void back_up_then_load(std::shared_ptr<WholeFileContent> content);
  void store_and_push(const WholeFileContent& content);
  // The live tune now matches a file: the window drops its unsaved mark.
  void saved();

  ConnectionController& controller_;
  MainView& view_;
  ui::WorkerThread worker_;
  BackupStep backup_;
};

}  // namespace rm::app
