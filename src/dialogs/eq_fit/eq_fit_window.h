#pragma once
// The EQ fit window (layout "xml/eq_fit.ui") for one output: a measurement of its speaker is
// loaded ("btn_load_measurement"), a target chosen (flat, a house curve with its bass rise, corner
// and tilt, or a target file), with the range, only cuts, the largest boost, the number of bands
// and the smoothing; "btn_fit" fits and plots the measurement, the target and the predicted
// response now and with the fitted bands ("fit_plot"), with the RMS error before and after
// ("label_rms"). "btn_apply" asks first, then replaces the output's bands in one change through
// the model's band operation (the driver protection holds them like any other edit) and ends the
// dialog with 1; the caller has them read back. Bad input shows its reason in "message_label" and
// sends nothing. The measurement is never sent anywhere.
#include <QString>
#include <optional>
#include <vector>

#include "fit/eq_fit.h"
#include "ui/notify_route.h"
#include "ui/window.h"

namespace rm {
class DeviceLink;
class EqualizerManager;
}  // namespace rm

namespace rm::dialogs {

class EqFitWindow final : public ui::Window {
  Q_OBJECT

 public:
  // `measurement`: what the output already has (its file's name in `measurementName`), if any.
  EqFitWindow(QWidget* owner, EqualizerManager& manager, DeviceLink& link, int output,
              std::optional<rew::Measurement> measurement, QString measurementName);

  // How the window routes its controls' notifications.
  const std::vector<ui::NotifyRoute>& notify_routes() const { return routes_; }

  const std::optional<rew::Measurement>& measurement() const { return measurement_; }
  QString measurement_name() const { return measurement_name_; }
  const fit::FitResult& result() const { return result_; }
  bool applied() const { return applied_; }
  QString message() const;

 protected:
  void notify(const ui::Notification& n) override;

 private:
  void load_measurement();
  void choose_target_file();
  void show_target_choice();
  void run_fit();
  void apply();
  void close_window();

  // The problem the controls describe; false with the reason shown when one is bad.
  bool read_problem(fit::FitProblem& out);
  bool read_number(const char* edit, const char* caption, double& out);
  // A measurement or target file, refused before reading when it is larger than any export.
  bool read_file(const QString& path, rew::Measurement& out);
  // Every input as the user left it, to tell whether the shown fit is still theirs.
  QStringList inputs() const;
  void show_measurement();
  void show_plot(const fit::FitProblem& problem);
  void show_bands();
  void show_message(const QString& text, bool error);
  void forget_fit();

  EqualizerManager& manager_;
  DeviceLink& link_;
  int output_;
  std::optional<rew::Measurement> measurement_;
  QString measurement_name_;
  std::optional<rew::Measurement> target_file_;
  QString target_name_;
  fit::FitResult result_;
  QStringList fitted_inputs_;  // empty: no fit shown
  bool applied_ = false;
  // The table notify() routes by; its handlers reach the window only when called.
  std::vector<ui::NotifyRoute> make_routes();
  std::vector<ui::NotifyRoute> routes_ = make_routes();
};

}  // namespace rm::dialogs
