#pragma once
// CSceneWnd: the ten scene slots of the amplifier in one modal window, to load one into the live
// settings, save the live settings into one under a name, or delete one. While it is open it
// receives the amplifier's scene replies (window slot Scene): the current scene id, the save and
// delete acknowledgements. Its worker thread only sends; names and rows change on the UI thread.
#include <QPointer>

#include "model/equalizer_manager.h"
#include "model/sync/main_view.h"
#include "ui/loading_window.h"
#include "ui/worker_thread.h"
#include "ui/notify_route.h"
#include "ui/window.h"

namespace rm {
class DeviceLink;
}

namespace rm::dialogs {

enum class SceneMode : int { Load = 0, SaveAs = 1, Delete = 2 };

// Background of the row of the current scene (ARGB).
inline constexpr uint32_t kCurrentSceneColour = 0xFFF6CE1D;

class CSceneWnd final : public ui::Window {
  Q_OBJECT

 public:
  // `view` is the main window: it is refreshed after a load.
  CSceneWnd(QWidget* owner, EqualizerManager& manager, DeviceLink& link, MainView& view, SceneMode mode);
  ~CSceneWnd() override;

  // Title, buttons and rows; the current-scene query goes out. False when the layout is missing.
  bool open();

  bool LoadSence(int slot);
  bool SaveSence(int slot);
  bool DeleteSence(int slot);
  void UpdateCurrentScene(int row);

  SceneMode mode() const { return mode_; }
  void select_row(int row);
  // The row given the current scene's colour, -1 for none.
  int highlighted_row() const { return highlighted_; }
  QString row_text(int row) const;
  bool loading_shown() const { return loading_ != nullptr; }
  bool busy() const { return worker_.running(); }
  // The current-scene query sent on opening has been answered (or timed out) and handled.
  bool current_scene_asked() const { return current_scene_asked_; }
  // The amplifier acknowledged a save of the live settings into a slot while the window was open.
  bool saved() const { return saved_; }

  // Acting on a row as a double click does.
  void activate_row(int row);

  // How the window routes its controls' notifications.
  const std::vector<ui::NotifyRoute>& notify_routes() const { return routes_; }

 protected:
  void notify(const ui::Notification& n) override;
  void on_message(PostedMessage& message) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void fill_rows();
  bool act(int row);
  void show_loading();
  void close_loading();
  // Runs `body` on the worker behind a loading window; the loading window closes when it ends.
  void run(std::function<bool(const std::atomic<bool>&)> body, std::function<void(bool)> done);

  EqualizerManager& manager_;
  DeviceLink& link_;
  MainView& view_;
  SceneMode mode_;
  int selected_ = -1;
  int highlighted_ = -1;
  bool current_scene_asked_ = false;
  bool saved_ = false;
  QPointer<ui::LoadingWindow> loading_;
  ui::WorkerThread worker_;
  // "confirm_btn": the mode's action on the chosen slot; "cancel_btn", "closebtn": closes with 0.
  void confirm();
  void dismiss();
  // The table notify() routes by; its handlers reach the window only when called.
  std::vector<ui::NotifyRoute> make_routes();
  std::vector<ui::NotifyRoute> routes_ = make_routes();
};

}  // namespace rm::dialogs
