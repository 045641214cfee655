#pragma once
// The compressors of the ten outputs side by side (layout "xml/compressors_on.ui", one column
// "xml/row_compressor_column.ui" per output): the on switch "box_enable_%d" and, for threshold,
// attack and release, a slider "slider_<param>_%d" and an edit "edit_<param>_%d" kept in step.
// Ranges are the sliders' own; every change goes to the live profile and the amplifier at once.
#include <deque>
#include <string>

#include "model/edit/compressor_edit.h"
#include "ui/notify_route.h"
#include "ui/window.h"

namespace rm {
class DeviceLink;
class EqualizerManager;
}  // namespace rm

namespace rm::dialogs {

class CompressorsWindow final : public ui::Window {
  Q_OBJECT

 public:
  CompressorsWindow(QWidget* owner, EqualizerManager& manager, DeviceLink& link);

  // Controls of output o and a parameter.
  ui::Control slider(CompressorParam param, int o) const;
  ui::Control edit(CompressorParam param, int o) const;
  SliderRange range(CompressorParam param, int o) const;

  // How the window routes its controls' notifications.
  const std::vector<ui::NotifyRoute>& notify_routes() const { return routes_; }

 protected:
  void notify(const ui::Notification& n) override;

 private:
  void show_output(int o);
  void show_enabled(int o);
  void show_value(CompressorParam param, int o, double value);
  // The four handlers of a parameter.
  void commit_edit(CompressorParam param, int o, bool only_when_typed);
  void slider_moved(CompressorParam param, int o);
  void step(CompressorParam param, int o, bool up);
  void move_focus(CompressorParam param, int o, bool forward);

  EqualizerManager& manager_;
  DeviceLink& link_;
  // The row patterns the route table names, kept where its rows can point.
  std::deque<std::string> patterns_;
  // The table notify() routes by; its handlers reach the window only when called.
  std::vector<ui::NotifyRoute> make_routes();
  std::vector<ui::NotifyRoute> routes_ = make_routes();
};

}  // namespace rm::dialogs
