/*
 * Maps the three scene-slot menu items to opening the scene window in load, save-as or delete
 * mode. The window opens only while the link is open and no controller worker runs. It runs
 * modally unless a test hook is set, and a window that reports saved drops the unsaved mark.
 */
#include "app/panels/scene_panel.h"

#include "base/log.h"
#include "model/sync/connection_controller.h"

namespace rm::app {
namespace {

std::function<void(dialogs::CSceneWnd&)>& window_hook() {
  // A function-local static holds one hook for every ScenePanel, created on first use.
  static std::function<void(dialogs::CSceneWnd&)> hook;
  return hook;
}

}  // namespace

ScenePanel::ScenePanel(MainScreen& screen, ConnectionController& controller, MainView& view)
    : Panel(screen), controller_(controller), view_(view) {
  using dialogs::SceneMode;
  menu_routes_ = {
      {"scene_item_load_scene", [this](const ui::MenuItemRecord&) { open(SceneMode::Load); }, "LoadSenceConfigFromDSP"},
      {"scene_item_saveas_scene", [this](const ui::MenuItemRecord&) { open(SceneMode::SaveAs); },
       "SaveSenceConfigToDSP"},
      {"scene_item_delete_scene", [this](const ui::MenuItemRecord&) { open(SceneMode::Delete); },
       "DeleteDSPSenceConfig"},
  };
}

void ScenePanel::set_window_hook(std::function<void(dialogs::CSceneWnd&)> hook) { window_hook() = std::move(hook); }

void ScenePanel::open(dialogs::SceneMode mode) {
  static const char* const kOperations[] = {"EqualizerManager::LoadSenceConfigFromDSP",
                                            "EqualizerManager::SaveSenceConfigToDSP",
                                            "EqualizerManager::DeleteDSPSenceConfig"};
  // Indexed by the mode's integer value, so the array order must follow SceneMode's enumerator
  // values.
  logf("%s\n", kOperations[static_cast<int>(mode)]);
  if (!link().is_open() || controller_.WorkerRunning()) return;
  dialogs::CSceneWnd scenes(&window(), manager(), link(), view_, mode);
  // A window whose open() fails is dropped without running.
  if (!scenes.open()) return;
  if (window_hook()) window_hook()(scenes);
  else scenes.run_modal();
  // The live tune now stands in a scene on the amplifier: nothing is left unsaved.
  if (scenes.saved() && screen_.mark_saved) screen_.mark_saved();
}

}  // namespace rm::app
