/*
 * Fits equalizer bands to a loaded measurement for one output and, after the user confirms,
 * replaces that output's bands. The controls hold the target, range, boost limit, band count and
 * smoothing. read_problem combines them with the live profile into a fit::FitProblem; run_fit
 * solves it and shows the plot, the RMS line and the band list; apply sends the result. A fit is
 * applied only while inputs() still matches the snapshot taken when it ran, and forget_fit drops
 * the result whenever a file is chosen or a fit starts.
 */
#include "dialogs/eq_fit/eq_fit_window.h"

#include <QFileInfo>
#include <cmath>
#include <filesystem>

#include "base/log.h"
#include "dialogs/common/dialog_frame.h"
#include "fit/fit_plot.h"
#include "model/edit/eq_ops.h"
#include "model/equalizer_manager.h"
#include "model/profile/band_grid.h"
#include "model/profile/output_topology.h"
#include "model/protection/protection_check.h"
#include "model/units/number_text.h"
#include "preset/preset_file.h"
#include "ui/controls/custom_controls.h"
#include "ui/controls/ui_equalizer.h"
#include "ui/file_dialog.h"
#include "ui/message_box.h"
#include "ui/notifications.h"
#include "ui/text_manager.h"

namespace rm::dialogs {
namespace {

using namespace ui::event;

// The smoothing combo's items, in order: none, 1/3, 1/6 and 1/12 octave.
constexpr int kSmoothings[] = {0, 3, 6, 12};
// Index 2 of kSmoothings is 1/6 octave; it is also used when the combo reports an item out of
// range.
constexpr int kDefaultSmoothingItem = 2;

// The plot's curves: the measurement grey, the target yellow and dashed, the response now blue and
// dashed (over a flat output it is the measurement itself), the fitted response green.
const QColor kMeasuredColor = QColor::fromRgb(0xA0, 0xA0, 0xA0);
const QColor kTargetColor = QColor::fromRgb(0xF0, 0xC0, 0x40);
const QColor kNowColor = QColor::fromRgb(0x50, 0x90, 0xF0);
const QColor kFittedColor = QColor::fromRgb(0x40, 0xD0, 0x60);

// For example, 3.14159 becomes "3.14" and 1000.4 becomes "1000".
QString db_text(double v) { return QString::number(v, 'f', 2); }
QString hz_text(double v) { return QString::number(v, 'f', 0); }

}  // namespace

// All three target options share one handler, which only enables the inputs of the chosen target.
std::vector<ui::NotifyRoute> EqFitWindow::make_routes() {
  using W = EqFitWindow;
  return {
      {"btn_load_measurement", kClick, ui::handler_of(this, &W::load_measurement), "load measurement"},
      {"opt_target_flat", kSelectChanged, ui::handler_of(this, &W::show_target_choice), "show target choice"},
      {"opt_target_house", kSelectChanged, ui::handler_of(this, &W::show_target_choice), "show target choice"},
      {"opt_target_file", kSelectChanged, ui::handler_of(this, &W::show_target_choice), "show target choice"},
      {"btn_target_file", kClick, ui::handler_of(this, &W::choose_target_file), "choose target file"},
      {"btn_fit", kClick, ui::handler_of(this, &W::run_fit), "run fit"},
      {"btn_apply", kClick, ui::handler_of(this, &W::apply), "apply"},
      {"cancel_btn", kClick, ui::handler_of(this, &W::close_window), "close window"},
      {"closebtn", kClick, ui::handler_of(this, &W::close_window), "close window"},
  };
}

EqFitWindow::EqFitWindow(QWidget* owner, EqualizerManager& manager, DeviceLink& link, int output,
                         std::optional<rew::Measurement> measurement, QString measurementName)
    : ui::Window(owner),
      manager_(manager),
      link_(link),
      output_(output),
      measurement_(std::move(measurement)),
      measurement_name_(std::move(measurementName)) {
  setObjectName(QStringLiteral("EqFitWnd"));
  ui::register_custom_controls();
  load_layout(QStringLiteral("xml/eq_fit.ui"));
  const QString title =
      ui::tr_filled(QStringLiteral("${title_eq_fit}"), {QString::fromStdString(OutputLabel(output_))});
  setWindowTitle(title);
  control(QStringLiteral("title_label")).set_text(title);
  // Built without a measurement or target, this problem only serves to fill the band count edit
  // with the output's free bands.
  const fit::FitProblem free = fit::ProblemForOutput(manager_.LiveProfile(), output_, false, {}, {}, {});
  control(QStringLiteral("edit_bands")).set_text(QString::number(free.freeBands));
  control(QStringLiteral("comb_smoothing")).set_current(kDefaultSmoothingItem);
  if (auto* plot = control(QStringLiteral("fit_plot")).as<ui::UIEqualizer>()) plot->setBypassText(QString());
  show_target_choice();
  show_measurement();
  forget_fit();
  // A measurement passed in is plotted at once without a fit when the other inputs read; otherwise
  // read_problem leaves its error message.
  if (measurement_) {
    fit::FitProblem p;
    if (read_problem(p)) show_plot(p);
  }
}

QString EqFitWindow::message() const { return control(QStringLiteral("message_label")).text(); }

void EqFitWindow::notify(const ui::Notification& n) { ui::route_notification(routes_, n); }

void EqFitWindow::close_window() { end_modal(0); }

void EqFitWindow::show_message(const QString& text, bool error) {
  ui::Control label = control(QStringLiteral("message_label"));
  label.set_text(text);
  // Errors show red; an empty style sheet restores the default colour.
  if (QWidget* w = label.widget()) w->setStyleSheet(error ? QStringLiteral("color: #ff6060;") : QString());
}

void EqFitWindow::forget_fit() {
  // Clearing result_ also empties the bands show_plot draws as the fitted curve, and Apply stays
  // disabled until the next fit.
  result_ = {};
  fitted_inputs_.clear();
  control(QStringLiteral("label_rms")).set_text(QString());
  control(QStringLiteral("list_fitted")).clear_items();
  control(QStringLiteral("btn_apply")).set_enabled(false);
}

void EqFitWindow::show_target_choice() {
  const bool house = control(QStringLiteral("opt_target_house")).selected();
  // The house edits are enabled only while the house option is selected, and the file button only
  // while the file option is.
  for (const char* edit : {"edit_house_bass", "edit_house_corner", "edit_house_tilt"}) {
    control(QLatin1String(edit)).set_enabled(house);
  }
  control(QStringLiteral("btn_target_file")).set_enabled(control(QStringLiteral("opt_target_file")).selected());
}

void EqFitWindow::show_measurement() {
  ui::Control label = control(QStringLiteral("label_measurement"));
  if (!measurement_) {
    label.set_text(QStringLiteral("${fit_no_measurement}"));
    return;
  }
  // front() and back() are read, so a held measurement must have at least one point.
  label.set_text(ui::tr_filled(QStringLiteral("${fit_measurement_info}"),
                               {measurement_name_, QString::number(measurement_->freq.size()),
                                hz_text(measurement_->freq.front()), hz_text(measurement_->freq.back())}));
}

bool EqFitWindow::read_file(const QString& path, rew::Measurement& out) {
  std::string text;
  const PresetResult read =
      ReadFileBytes(std::filesystem::path(path.toStdU16String()), text, rew::kMaxMeasurementBytes);
  if (!read.ok()) {
    // A read failure shows the translated message followed by the reader's detail.
    show_message(ui::tr_key(QStringLiteral("${fit_read_failed}")) + QLatin1Char(' ') + from_utf8(read.detail), true);
    return false;
  }
  rew::MeasurementRead m = rew::ReadMeasurement(text);
  if (m.error) {
    // Parse errors are prefixed with the file's name only, not its path.
    show_message(QFileInfo(path).fileName() + QStringLiteral(": ") + from_utf8(*m.error), true);
    return false;
  }
  out = std::move(m.measurement);
  return true;
}

void EqFitWindow::load_measurement() {
  const QString path = ui::FileDialog::open_file(this, QStringLiteral("${fit_load_measurement}"),
                                                 QStringLiteral("Measurement (*.txt *.csv *.frd);;All files (*)"));
  if (path.isEmpty()) return;
  rew::Measurement m;
  // The earlier fit is forgotten before reading, even when the read then fails.
  forget_fit();
  if (!read_file(path, m)) return;  // the output keeps the measurement it had
  measurement_ = std::move(m);
  measurement_name_ = QFileInfo(path).fileName();
  logf("EQ fit: measurement %s, %zu points\n", utf8(measurement_name_).c_str(), measurement_->freq.size());
  // The range starts as the whole of what was measured within the bands' frequencies.
  const double lo = std::max(std::ceil(measurement_->freq.front()), double{kBandMinFreq});
  const double hi = std::min(std::floor(measurement_->freq.back()), double{kBandMaxFreq});
  control(QStringLiteral("edit_range_lo")).set_text(hz_text(lo));
  control(QStringLiteral("edit_range_hi")).set_text(hz_text(hi));
  show_measurement();
  show_message(QString(), false);
  fit::FitProblem p;
  // The new measurement is plotted with the current target before any fit.
  if (read_problem(p)) show_plot(p);
}

void EqFitWindow::choose_target_file() {
  const QString path = ui::FileDialog::open_file(this, QStringLiteral("${fit_choose_target}"),
                                                 QStringLiteral("Target (*.txt *.csv *.frd);;All files (*)"));
  if (path.isEmpty()) return;
  rew::Measurement m;
  forget_fit();
  // A failed read keeps the previous target file and its name.
  if (!read_file(path, m)) return;
  target_file_ = std::move(m);
  target_name_ = QFileInfo(path).fileName();
  control(QStringLiteral("label_target_file")).set_text(target_name_);
  show_message(QString(), false);
}

bool EqFitWindow::read_number(const char* edit, const char* caption, double& out) {
  const std::optional<double> v = ParseNumberWithUnit(utf8(control(QLatin1String(edit)).text()));
  // A parsed value that is infinite or NaN is refused like text that does not parse, and the edit
  // gets focus with its text selected.
  if (!v || !std::isfinite(*v)) {
    const QString name = ui::tr_key(QLatin1String(caption));
    show_message(ui::tr_filled(QStringLiteral("${fit_bad_number}"), {name}), true);
    focus_and_select(control(QLatin1String(edit)));
    return false;
  }
  out = *v;
  return true;
}

bool EqFitWindow::read_problem(fit::FitProblem& out) {
  if (!measurement_) {
    show_message(ui::tr_key(QStringLiteral("${fit_measurement_first}")), true);
    return false;
  }
  fit::Target target;
  // When neither house nor file is selected, the target stays default-constructed.
  if (control(QStringLiteral("opt_target_house")).selected()) {
    target.kind = fit::TargetKind::kHouse;
    if (!read_number("edit_house_bass", "${fit_house_bass}", target.bassDb) ||
        !read_number("edit_house_corner", "${fit_house_corner}", target.cornerHz) ||
        !read_number("edit_house_tilt", "${fit_house_tilt}", target.tiltDbPerDecade)) {
      return false;
    }
  } else if (control(QStringLiteral("opt_target_file")).selected()) {
    if (!target_file_) {
      show_message(ui::tr_key(QStringLiteral("${fit_target_file_first}")), true);
      return false;
    }
    target.kind = fit::TargetKind::kFile;
    target.file = *target_file_;
  }
  fit::FitOptions o;
  double bands = 0;
  // Reading stops at the first bad field, so only that field's message shows and only that edit
  // gets focus.
  if (!read_number("edit_range_lo", "${fit_range}", o.loHz) || !read_number("edit_range_hi", "${fit_range}", o.hiHz) ||
      !read_number("edit_max_boost", "${fit_max_boost}", o.maxBoostDb) ||
      !read_number("edit_bands", "${fit_bands}", bands)) {
    return false;
  }
  // The band count must be a whole number from 1 to kMaxBandCount; 0 or 2.5 is refused.
  if (bands < 1 || bands != std::floor(bands) || bands > kMaxBandCount) {
    show_message(ui::tr_filled(QStringLiteral("${fit_bad_bands}"), {QString::number(kMaxBandCount)}), true);
    return false;
  }
  o.bands = static_cast<int>(bands);
  o.cutsOnly = control(QStringLiteral("ch_cuts_only")).selected();
  const int item = control(QStringLiteral("comb_smoothing")).current();
  o.smoothing = kSmoothings[item >= 0 && item < 4 ? item : kDefaultSmoothingItem];
  const SceneProfile& live = manager_.LiveProfile();
  // Clears earlier messages; the boost-capped note below may then replace the empty one.
  show_message(QString(), false);
  // The fit stays within the driver protection's largest boost, so nothing it finds is held back.
  const double cap = MaxBandGain(manager_.Protection(), live, output_);
  // The cap only applies when boosts are allowed, e.g. a max boost of 12 with a cap of 6 becomes
  // 6, and a cap of -3 gives 0.
  if (!o.cutsOnly && o.maxBoostDb > cap) {
    o.maxBoostDb = std::max(cap, 0.0);
    show_message(ui::tr_filled(QStringLiteral("${fit_boost_capped}"), {QString::number(cap, 'f', 1)}), false);
  }
  out =
      fit::ProblemForOutput(live, output_, live.outputs.at(output_)->bypass != 0, *measurement_, std::move(target), o);
  return true;
}

QStringList EqFitWindow::inputs() const {
  // A snapshot of everything that shapes the fit: measurement name and size, target name, each
  // edit's text, each option's state and the smoothing item. Only the target file's name is
  // included, not its contents.
  QStringList in{measurement_name_, QString::number(measurement_ ? measurement_->freq.size() : 0), target_name_};
  for (const char* edit : {"edit_house_bass", "edit_house_corner", "edit_house_tilt", "edit_range_lo", "edit_range_hi",
                           "edit_max_boost", "edit_bands"}) {
    in << control(QLatin1String(edit)).text();
  }
  for (const char* choice : {"opt_target_flat", "opt_target_house", "opt_target_file", "ch_cuts_only"}) {
    in << QString::number(control(QLatin1String(choice)).selected());
  }
  in << QString::number(control(QStringLiteral("comb_smoothing")).current());
  return in;
}

void EqFitWindow::show_plot(const fit::FitProblem& problem) {
  auto* plot = control(QStringLiteral("fit_plot")).as<ui::UIEqualizer>();
  if (!plot) return;
  const fit::FitPlot curves = fit::PlotOf(problem, result_.bands);
  std::vector<ui::UIEqualizer::Overlay> overlays = {
      {curves.freq, curves.measured, kMeasuredColor, false, ui::tr_key(QStringLiteral("${fit_legend_measured}"))},
      {curves.freq, curves.target, kTargetColor, true, ui::tr_key(QStringLiteral("${fit_legend_target}"))},
      {curves.freq, curves.now, kNowColor, true, ui::tr_key(QStringLiteral("${fit_legend_now}"))},
  };
  // Before a fit there are no fitted bands, so the plot shows three curves and no fitted legend
  // entry.
  if (!curves.fitted.empty()) {
    overlays.push_back(
        {curves.freq, curves.fitted, kFittedColor, false, ui::tr_key(QStringLiteral("${fit_legend_fitted}"))});
  }
  plot->setOverlays(std::move(overlays));
}

void EqFitWindow::show_bands() {
  ui::Control list = control(QStringLiteral("list_fitted"));
  list.clear_items();
  int n = 0;
  for (const EqBand& b : result_.bands) {
    list.add_item(
        QString::asprintf("%2d   %5d Hz   Q %.1f   %+.1f dB", ++n, b.freq, double(b.eqFactor), double(b.eqGain)));
  }
}

void EqFitWindow::run_fit() {
  forget_fit();
  fit::FitProblem p;
  if (!read_problem(p)) return;
  // Any note read_problem left, such as the boost cap, is kept so it can be shown again after the
  // results are drawn.
  const QString note = message();
  result_ = fit::FitBands(p);
  // The plot is redrawn before the error check, so the curves show even when the fit failed.
  show_plot(p);
  if (result_.error) {
    logf("EQ fit: %s\n", result_.error->c_str());
    show_message(from_utf8(*result_.error), true);
    // Bands are dropped on error, and Apply stays disabled from forget_fit.
    result_.bands.clear();
    return;
  }
  logf("EQ fit: %zu bands, RMS %.2f dB -> %.2f dB\n", result_.bands.size(), result_.rmsBeforeDb, result_.rmsAfterDb);
  control(QStringLiteral("label_rms"))
      .set_text(ui::tr_filled(QStringLiteral("${fit_rms}"),
                              {hz_text(p.options.loHz), hz_text(p.options.hiHz), db_text(result_.rmsBeforeDb),
                               db_text(result_.rmsAfterDb), QString::number(result_.bands.size())}));
  show_bands();
  show_message(note, false);
  // The snapshot is taken only after a successful fit, so apply can tell whether any input changed
  // since.
  fitted_inputs_ = inputs();
  control(QStringLiteral("btn_apply")).set_enabled(true);
}

void EqFitWindow::apply() {
  // With no fit, or any input changed since it ran, the user is asked to fit again.
  if (fitted_inputs_.isEmpty() || result_.bands.empty() || inputs() != fitted_inputs_) {
    show_message(ui::tr_key(QStringLiteral("${fit_again}")), true);
    return;
  }
  const QString question =
      ui::tr_filled(QStringLiteral("${fit_apply_tips}"),
                    {QString::number(result_.bands.size()), QString::fromStdString(OutputLabel(output_))});
  // Only answer 1 applies the bands.
  if (ui::MessageBox::question(this, question) != 1) return;
  logf("EQ fit: %zu bands to %s\n", result_.bands.size(), OutputLabel(output_).c_str());
  // SlotsForOutput places the fitted bands into the output's band slots before ReplaceBands writes
  // them to the profile and the device.
  ReplaceBands(manager_, link_, output_, fit::SlotsForOutput(manager_.LiveProfile(), output_, result_));
  // The bands were fitted within the protection's boost; anything else it held is said.
  if (const std::vector<Violation> held = manager_.TakeHeld(); !held.empty()) {
    ui::MessageBox::notice(this, from_utf8(ViolationText(held)));
  }
  // applied_ marks success before the loop ends with 1.
  applied_ = true;
  end_modal(1);
}

}  // namespace rm::dialogs
