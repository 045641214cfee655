/*
 * Keeps, per output, a speaker measurement, its display name and a reference level, and turns them
 * into two overlay curves drawn over that output's response. Measurements arrive only through the
 * fit window: open_fit hands it the focused output's current measurement and name, then copies
 * back whatever the window loaded. Removing a measurement or moving the level changes only what is
 * drawn, so both end in show_curve. After an applied fit, the panel redraws every output and waits
 * for the link queue.
 */
#include "app/panels/measurement_panel.h"

#include "dialogs/eq_fit/eq_fit_window.h"
#include "fit/measurement_overlay.h"
#include "model/edit/queue_wait.h"
#include "model/equalizer_manager.h"
#include "ui/text_manager.h"

namespace rm::app {
namespace {

using namespace ui::event;

// Drawn over the output's own curve: the measurement white, the prediction orange.
const QColor kMeasuredColor = QColor::fromRgb(0xE0, 0xE0, 0xE0);
const QColor kPredictedColor = QColor::fromRgb(0xFF, 0x99, 0x33);

}  // namespace

MeasurementPanel::MeasurementPanel(MainScreen& screen) : Panel(screen) {
  using P = MeasurementPanel;
  notify_routes_ = {
      {"btn_eq_fit", kClick, on(&P::on_fit), "EQ fit dialog"},
      {"btn_meas_remove", kClick, on(&P::on_remove), "remove measurement"},
      {"spin_meas_ref", kValueChanged, on(&P::on_reference), "measurement level"},
  };
  menu_routes_ = {
      {"advance_item_eq_fit", on(&P::on_fit_item), "EQ fit dialog"},
  };
}

// May hold an index outside the outputs, so every user below checks it with IsValidOutput before
// touching the per-output arrays.
int MeasurementPanel::focused() const { return manager().Device().focusedOutput; }

void MeasurementPanel::refresh() {
  const int c = focused();
  if (!IsValidOutput(c)) return;
  const bool has = measurement(c).has_value();
  control(QStringLiteral("spin_meas_ref")).set_enabled(has);
  // The stored level is shown even without a measurement; the spin box is simply disabled then.
  control(QStringLiteral("spin_meas_ref")).set_value(reference_db(c));
  control(QStringLiteral("btn_meas_remove")).set_enabled(has);
}

std::vector<ui::UIEqualizer::Overlay> MeasurementPanel::overlays(int c) const {
  // Empty when there is no measurement or no computed curve for c, so the curve control draws
  // nothing extra.
  if (!IsValidOutput(c) || !measurement(c)) return {};
  const ChannelCurve* curve = manager().Curve(c);
  if (!curve) return {};
  // The same frequency points serve both overlays; the measurement is labelled with its file name
  // and the prediction with the translated legend.
  const fit::MeasurementOverlay o = fit::OverlayOn(*measurement(c), curve->freq, curve->magnitude, reference_db(c));
  return {
      {o.freq, o.measured, kMeasuredColor, false, names_.at(static_cast<size_t>(c))},
      {o.freq, o.predicted, kPredictedColor, false, ui::tr_key(QStringLiteral("${fit_legend_predicted}"))},
  };
}

void MeasurementPanel::show_curve() {
  refresh();
  if (screen_.update_equalizer) screen_.update_equalizer(-1);
}

void MeasurementPanel::open_fit() {
  const int c = focused();
  if (!IsValidOutput(c)) return;
  // Cast only after the validity check, so the .at calls below cannot go out of range.
  const auto slot = static_cast<size_t>(c);
  dialogs::EqFitWindow dialog(&window(), manager(), link(), c, measurements_.at(slot), names_.at(slot));
  const int answer = dialog.run_modal();
  // A measurement loaded in the window stays with the output, applied or not.
  if (dialog.measurement()) {
    measurements_.at(slot) = dialog.measurement();
    names_.at(slot) = dialog.measurement_name();
  }
  // Cancelled, or closed without applying: only the overlay may have changed, so a refresh and an
  // equalizer redraw are enough.
  if (answer != 1 || !dialog.applied()) {
    show_curve();
    return;
  }
  // The fitted bands may reach a linked partner or group: every output is drawn again, and once the
  // link has sent them they are read back.
  if (screen_.redraw) screen_.redraw();
  refresh();
  if (screen_.wait_for_queue) screen_.wait_for_queue(kBridgeQueueWaitSteps);
}

void MeasurementPanel::on_remove(const ui::Notification&) {
  const int c = focused();
  if (!IsValidOutput(c)) return;
  measurements_.at(static_cast<size_t>(c)).reset();
  names_.at(static_cast<size_t>(c)).clear();
  show_curve();
}

void MeasurementPanel::on_reference(const ui::Notification& n) {
  const int c = focused();
  if (!IsValidOutput(c)) return;
  // Stored per output, so refocusing another output shows that output's own level.
  reference_db_.at(static_cast<size_t>(c)) = control(n.name).value();
  show_curve();
}

}  // namespace rm::app
