#pragma once
// The scene-slot items of the scene menu: each opens the scene window in its mode. The items are
// unavailable while no amplifier is connected; a route that arrives anyway opens nothing.
#include <functional>

#include "app/panels/panel.h"
#include "dialogs/scenes/scene_window.h"

namespace rm {
class ConnectionController;
class MainView;
}  // namespace rm

namespace rm::app {

class ScenePanel final : public Panel {
 public:
  ScenePanel(MainScreen& screen, ConnectionController& controller, MainView& view);

  // Test hook: called with the open scene window instead of its modal loop.
  static void set_window_hook(std::function<void(dialogs::CSceneWnd&)> hook);

 private:
  void open(dialogs::SceneMode mode);

  ConnectionController& controller_;
  MainView& view_;
};

}  // namespace rm::app
