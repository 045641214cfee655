/*
 * Runs the time alignment dialog. It fills its rows from the kept settings and turns the typed
 * distances and temperature into an AlignmentPlan through PlanAlignment. It then shows either the
 * delays per output or the reason there are none. recalculate runs on every Return or focus loss
 * in a distance or temperature box, and again at the start of apply, so apply sends the plan for
 * what is on screen. apply hands a valid plan to ApplyAlignment and then rewrites the kept
 * distances and temperature in the data folder. The sum check boxes only report the ticked outputs
 * through on_sum_changed.
 */
#include "dialogs/alignment/time_align_window.h"

#include <algorithm>
#include <cmath>

#include "base/log.h"
#include "model/edit/alignment_ops.h"
#include "model/equalizer_manager.h"
#include "model/profile/output_topology.h"
#include "model/units/number_text.h"
#include "preset/alignment_file.h"
#include "ui/display_scale.h"
#include "ui/notifications.h"
#include "ui/text_manager.h"

namespace rm::dialogs {
namespace {

constexpr int kLayoutWidth = 520;
constexpr int kLayoutHeight = 502;
constexpr double kMetresPerInch = 0.0254;

// Fills "%1" in a control-name pattern. For example, ("align_dist_%1", 3) gives "align_dist_3".
QString row(const char* pattern, int i) { return QString::fromLatin1(pattern).arg(i); }

QString number_text(double v, int decimals) { return QString::number(v, 'f', decimals); }

// The language's text of a key with the output's label put in its "%s".
QString about_output(const char* key, int output) {
  // The text is converted to UTF-8 bytes because asprintf takes its printf-style format as a const
  // char*.
  const QByteArray format = ui::tr_key(QString::fromLatin1(key)).toUtf8();
  return QString::asprintf(format.constData(), OutputLabel(output).c_str());
}

}  // namespace

TimeAlignWindow::TimeAlignWindow(QWidget* owner, EqualizerManager& manager, DeviceLink& link, std::vector<int> summed,
                                 std::optional<std::filesystem::path> dataFolder)
    : ui::Window(owner), manager_(manager), link_(link), data_folder_(std::move(dataFolder)) {
  setObjectName(QStringLiteral("TimeAlignWnd"));
  load_layout(QStringLiteral("xml/time_align.ui"));
  setFixedSize(ui::scaled(kLayoutWidth), ui::scaled(kLayoutHeight));
  const bool inches = manager_.Device().delayUnit == DelayUnit::kInches;
  control(QStringLiteral("cap_distance"))
      .set_text(ui::tr_key(QStringLiteral("${lbl_align_distance}")) +
                (inches ? QStringLiteral(" (in)") : QStringLiteral(" (cm)")));
  // Nothing kept (or a file that is not ours): empty boxes at 20 C.
  const AlignmentSettings kept =
      (data_folder_ ? LoadAlignmentSettings(*data_folder_) : std::nullopt).value_or(AlignmentSettings{});
  celsius_ = kept.celsius;
  control(QStringLiteral("edit_temperature")).set_text(number_text(celsius_, 1));
  for (int c = 0; c < kOutputCount; ++c) {
    control(row("align_ch_%1", c)).set_text(QString::fromStdString(OutputLabel(c)));
    control(row("align_sum_%1", c)).set_selected(std::find(summed.begin(), summed.end(), c) != summed.end());
    const std::optional<double>& metres = kept.distanceM[static_cast<size_t>(c)];
    // Kept distances are in metres. Dividing by metres_per_unit shows them in the page's unit, so
    // 1.5 m shows as 150.0 in cm.
    control(row("align_dist_%1", c)).set_text(metres ? number_text(*metres / metres_per_unit(), 1) : QString());
  }
  // Fills the delay columns from the kept distances at once, or shows why it cannot.
  recalculate();
}

double TimeAlignWindow::metres_per_unit() const {
  // A centimetre is 0.01 m. typed_distances compares against exactly this value to choose the "cm"
  // unit.
  return manager_.Device().delayUnit == DelayUnit::kInches ? kMetresPerInch : 0.01;
}

QString TimeAlignWindow::message() const { return control(QStringLiteral("message_label")).text(); }

std::vector<ui::NotifyRoute> TimeAlignWindow::make_routes() {
  using namespace ui::event;
  return {
      {"confirm_btn", kClick, ui::handler_of(this, &TimeAlignWindow::apply), "apply"},
      {"cancel_btn", kClick, [this](const ui::Notification&) { end_modal(0); }, "close"},
      {"closebtn", kClick, [this](const ui::Notification&) { end_modal(0); }, "close"},
      {"align_sum_*", kSelectChanged, ui::handler_of(this, &TimeAlignWindow::sum_changed), "summed outputs"},
      {"align_dist_*", kReturn, ui::handler_of(this, &TimeAlignWindow::recalculate), "recalculate"},
      {"align_dist_*", kKillFocus, ui::handler_of(this, &TimeAlignWindow::recalculate), "recalculate"},
      {"edit_temperature", kReturn, ui::handler_of(this, &TimeAlignWindow::recalculate), "recalculate"},
      {"edit_temperature", kKillFocus, ui::handler_of(this, &TimeAlignWindow::recalculate), "recalculate"},
  };
}

void TimeAlignWindow::notify(const ui::Notification& n) { ui::route_notification(routes_, n); }

void TimeAlignWindow::sum_changed() {
  std::vector<int> summed;
  for (int c = 0; c < kOutputCount; ++c) {
    if (control(row("align_sum_%1", c)).selected()) summed.push_back(c);
  }
  if (on_sum_changed) on_sum_changed(summed);
}

bool TimeAlignWindow::typed_distances(std::vector<SpeakerDistance>& out, int& bad_output) const {
  for (int c = 0; c < kOutputCount; ++c) {
    const QString text = control(row("align_dist_%1", c)).text().trimmed();
    if (text.isEmpty()) continue;
    // The unit string follows metres_per_unit, and the number is scaled to metres below. For
    // example, 250 typed in cm becomes 2.5.
    const std::optional<double> v = ParseNumberWithUnit(text.toStdString(), metres_per_unit() == 0.01 ? "cm" : "in");
    if (!v) {
      // Stops at the first box that is not a number. bad_output names that output, and out keeps
      // only the distances read before it.
      bad_output = c;
      return false;
    }
    out.push_back({c, *v * metres_per_unit()});
  }
  return true;
}

void TimeAlignWindow::show_message(const QString& text, bool error) {
  ui::Control label = control(QStringLiteral("message_label"));
  label.set_text(text);
  // Error text gets a coloured style; an empty style sheet returns the label to its normal look.
  if (QWidget* w = label.widget()) w->setStyleSheet(error ? QStringLiteral("color: #ff6060;") : QString());
}

void TimeAlignWindow::recalculate() {
  // Clearing the plan and every result cell first means a failure leaves no old delays on screen.
  plan_ = {};
  for (int c = 0; c < kOutputCount; ++c) {
    for (const char* column : {"align_ms_%1", "align_cm_%1", "align_smp_%1"}) control(row(column, c)).set_text({});
  }
  std::vector<SpeakerDistance> speakers;
  int bad = -1;
  const std::optional<double> celsius =
      ParseNumberWithUnit(control(QStringLiteral("edit_temperature")).text().trimmed().toStdString(), "C");
  // An unparsable distance ends here with an error plan, so apply sends nothing.
  if (!typed_distances(speakers, bad)) {
    show_message(about_output("${align_bad_number}", bad), true);
    plan_.error = AlignmentError::kDistanceOutOfRange;
    return;
  }
  // An unparsable temperature is passed on as NaN. celsius_ changes only when a number was read.
  plan_ = PlanAlignment(manager_, speakers, celsius.value_or(std::nan("")));
  if (celsius) celsius_ = *celsius;
  switch (plan_.error) {
    case AlignmentError::kNone: break;
    // Having no distances shows its message in the normal colour, and no delays are listed.
    case AlignmentError::kNoDistances: show_message(ui::tr_key(QStringLiteral("${align_no_distances}")), false); return;
    case AlignmentError::kDistanceOutOfRange:
      show_message(about_output("${align_distance_range}", plan_.output), true);
      return;
    case AlignmentError::kTemperatureOutOfRange:
      show_message(ui::tr_key(QStringLiteral("${align_temperature_range}")), true);
      return;
    case AlignmentError::kDelayOutOfRange:
      show_message(about_output("${align_delay_range}", plan_.output), true);
      return;
  }
  for (const AlignedDelay& d : plan_.delays) {
    control(row("align_ms_%1", d.output)).set_text(number_text(d.delayMs, 3));
    control(row("align_cm_%1", d.output)).set_text(number_text(d.delayCm, 1));
    control(row("align_smp_%1", d.output)).set_text(number_text(d.samples, 1));
  }
  show_message({}, false);
}

void TimeAlignWindow::apply() {
  recalculate();
  if (!plan_.ok()) return;  // the reason is shown; nothing is sent
  ApplyAlignment(manager_, link_, plan_);
  if (data_folder_) {
    // Starting from the saved settings, every distance is cleared and then set again for just the
    // outputs in the plan. An emptied box therefore forgets its kept distance.
    AlignmentSettings kept = LoadAlignmentSettings(*data_folder_).value_or(AlignmentSettings{});
    kept.celsius = celsius_;
    kept.distanceM.fill(std::nullopt);
    for (const AlignedDelay& d : plan_.delays) kept.distanceM[static_cast<size_t>(d.output)] = d.distanceM;
    // A failed save is only logged; the delays have already been sent.
    if (const WriteResult w = SaveAlignmentSettings(*data_folder_, kept); !w.ok) logf("%s\n", w.detail.c_str());
  }
  show_message(ui::tr_key(QStringLiteral("${align_sent}")), false);
}

}  // namespace rm::dialogs
