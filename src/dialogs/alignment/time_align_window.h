#pragma once
// The time alignment dialog (layout "xml/time_align.ui"): one row per output with a sum check box
// (the outputs whose summed response the curve shows), the distance of its speaker to the
// listening position in the unit of the delay page (cm, or in when the page shows inches), and the
// delay that aligns it in ms, cm and samples at 48 kHz on the amplifier's grid; the air temperature
// below. The delays follow every typed distance; "confirm_btn" sends them in one change and keeps
// the distances in the user data folder. Bad input shows its reason in "message_label" and sends
// nothing.
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "curve/time_alignment.h"
#include "ui/notify_route.h"
#include "ui/window.h"

namespace rm {
class DeviceLink;
class EqualizerManager;
}  // namespace rm

namespace rm::dialogs {

class TimeAlignWindow final : public ui::Window {
  Q_OBJECT

 public:
  // `summed`: the outputs (0-9) summed on the curve now; `dataFolder`: where the distances are kept
  // (none: they are not kept).
  TimeAlignWindow(QWidget* owner, EqualizerManager& manager, DeviceLink& link, std::vector<int> summed,
                  std::optional<std::filesystem::path> dataFolder);

  // Called with the outputs checked for the sum after every change of a sum check box.
  std::function<void(std::vector<int>)> on_sum_changed;

  // The plan for the typed distances and temperature as the dialog shows it.
  AlignmentPlan plan() const { return plan_; }
  QString message() const;

  // How the window routes its controls' notifications.
  const std::vector<ui::NotifyRoute>& notify_routes() const { return routes_; }

 protected:
  void notify(const ui::Notification& n) override;

 private:
  // Distances typed so far (outputs with an empty box are left out); false when one is no number.
  bool typed_distances(std::vector<SpeakerDistance>& out, int& bad_output) const;
  // Recomputes the plan and shows it, or the reason there is none.
  void recalculate();
  void apply();
  void show_message(const QString& text, bool error);
  double metres_per_unit() const;

  EqualizerManager& manager_;
  DeviceLink& link_;
  std::optional<std::filesystem::path> data_folder_;
  AlignmentPlan plan_;
  double celsius_ = kDefaultAirCelsius;
  // Tells on_sum_changed which outputs are ticked to be summed.
  void sum_changed();
  // The table notify() routes by; its handlers reach the window only when called.
  std::vector<ui::NotifyRoute> make_routes();
  std::vector<ui::NotifyRoute> routes_ = make_routes();
};

}  // namespace rm::dialogs
