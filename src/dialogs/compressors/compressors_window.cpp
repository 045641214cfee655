/*
 * Shows every output's compressor in one column of controls and writes each change to the live
 * profile and the device at once. The constructor loads the layout and one column per output, then
 * fills every column from the live profile. make_routes builds the table notify() dispatches by,
 * with one set of slider and edit routes per parameter row. Slider moves, typed values and arrow
 * steps all redraw the slider and edit to the same value and then call SetCompressorParam; left
 * and right arrows only move the focus across the grid.
 */
#include "dialogs/compressors/compressors_window.h"

#include <QLineEdit>
#include <QSlider>

#include "base/log.h"
#include "dialogs/common/dialog_frame.h"
#include "model/edit/grid_focus.h"
#include "model/equalizer_manager.h"
#include "model/units/number_text.h"
#include "ui/notifications.h"

namespace rm::dialogs {
namespace {

// ParamInfo's name becomes the middle of the control names, as in "slider_<name>_%d".
QString name_part(CompressorParam param) {
  const std::string_view name = ParamInfo(param).name;
  return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

// Threshold is in dB and every other parameter in ms; the unit is both the suffix the parser
// accepts and the one logged.
const char* unit_of(CompressorParam param) { return param == CompressorParam::kThreshold ? "dB" : "ms"; }

}  // namespace

CompressorsWindow::CompressorsWindow(QWidget* owner, EqualizerManager& manager, DeviceLink& link)
    : ui::Window(owner), manager_(manager), link_(link) {
  setObjectName(QStringLiteral("CompressorsOnWnd"));
  load_layout(QStringLiteral("xml/compressors_on.ui"));
  load_rows(QStringLiteral("columns"), QStringLiteral("xml/row_compressor_column.ui"), kOutputCount,
            Direction::Horizontal);
  for (int o = 0; o < kOutputCount; ++o) {
    // Titles are one-based: output 0 is titled "CH1".
    control(QStringLiteral("column_title_%d"), o).set_text(QStringLiteral("CH%1").arg(o + 1));
    show_output(o);
  }
}

ui::Control CompressorsWindow::slider(CompressorParam param, int o) const {
  return control(QStringLiteral("slider_%1_%d").arg(name_part(param)), o);
}

ui::Control CompressorsWindow::edit(CompressorParam param, int o) const {
  return control(QStringLiteral("edit_%1_%d").arg(name_part(param)), o);
}

SliderRange CompressorsWindow::range(CompressorParam param, int o) const {
  const auto* s = slider(param, o).as<QSlider>();
  // A missing or non-slider control gives a default-constructed range.
  return s ? SliderRange{s->minimum(), s->maximum()} : SliderRange{};
}

void CompressorsWindow::show_output(int o) {
  const ChannelSettings* ch = manager_.LiveProfile().outputs.at(o);
  const CompressorSettings* c = manager_.LiveProfile().compressor.at(o);
  // An output without channel or compressor settings keeps whatever the layout shows.
  if (!ch || !c) return;
  show_enabled(o);
  for (int row = 0; row < kCompressorParamCount; ++row) {
    // ParamOfRow is dereferenced unchecked, so every row below kCompressorParamCount must map to a
    // parameter.
    const CompressorParam param = *ParamOfRow(row);
    show_value(param, o, CompressorValue(*c, param));
  }
}

// The box says what the output's compressor is, not what the box was last clicked to.
void CompressorsWindow::show_enabled(int o) {
  const ChannelSettings* ch = manager_.LiveProfile().outputs.at(o);
  if (!ch) return;
  const bool on = ch->compressorOn != 0;
  ui::Control box = control(QStringLiteral("box_enable_%d"), o);
  box.set_selected(on);
  box.set_text(on ? QStringLiteral("${compressor_on}") : QStringLiteral("${compressor_off}"));
}

void CompressorsWindow::show_value(CompressorParam param, int o, double value) {
  slider(param, o).set_value(ToSliderUnits(value, param));
  edit(param, o).set_text(from_utf8(FormatCompressorValue(value, param)));
}

std::vector<ui::NotifyRoute> CompressorsWindow::make_routes() {
  using namespace ui::event;
  std::vector<ui::NotifyRoute> routes = {
      answer_route(*this, "confirm_btn"),
      answer_route(*this, "cancel_btn"),
      answer_route(*this, "closebtn"),
      {"box_enable_%d", kSelectChanged,
       [this](const ui::Notification& n) {
         // n.index is the column the click came from, so it is used as the output number.
         SetCompressorOn(manager_, link_, n.index, control(n.name).selected());
         show_enabled(n.index);
       },
       "SetCompressorOn"},
  };
  for (int row = 0; row < kCompressorParamCount; ++row) {
    const CompressorParam param = *ParamOfRow(row);
    // patterns_ is a deque, so emplace_back never moves earlier strings and the c_str pointers the
    // routes keep stay valid while the window lives.
    const char* slider =
        patterns_.emplace_back(QStringLiteral("slider_%1_%d").arg(name_part(param)).toStdString()).c_str();
    const char* edit = patterns_.emplace_back(QStringLiteral("edit_%1_%d").arg(name_part(param)).toStdString()).c_str();
    // The same handler serves both slider notifications, so a drag and a release both commit the
    // value.
    auto moved = [this, param](const ui::Notification& n) { slider_moved(param, n.index); };
    auto typed = [this, param](bool only_when_typed) {
      return
          [this, param, only_when_typed](const ui::Notification& n) { commit_edit(param, n.index, only_when_typed); };
    };
    auto stepped = [this, param](bool up) {
      return [this, param, up](const ui::Notification& n) { step(param, n.index, up); };
    };
    auto focus = [this, param](bool forward) {
      return [this, param, forward](const ui::Notification& n) { move_focus(param, n.index, forward); };
    };
    routes.insert(routes.end(), {
                                    {slider, kValueChanged, moved, "slider"},
                                    {slider, kMoveValueChanged, moved, "slider"},
                                    {edit, kReturn, typed(false), "typed value"},
                                    {edit, kKillFocus, typed(true), "typed value"},
                                    {edit, kValueChangedUp, stepped(true), "step"},
                                    {edit, kValueChangedDown, stepped(false), "step"},
                                    {edit, kValueChangedRight, focus(true), "next edit"},
                                    {edit, kValueChangedLeft, focus(false), "previous edit"},
                                });
  }
  return routes;
}

void CompressorsWindow::notify(const ui::Notification& n) { ui::route_notification(routes_, n); }

void CompressorsWindow::commit_edit(CompressorParam param, int o, bool only_when_typed) {
  const CompressorSettings* c = manager_.LiveProfile().compressor.at(o);
  if (!c) return;
  // The stored value is kept to restore the display when the typed text does not parse.
  const double before = CompressorValue(*c, param);
  const QString text = edit(param, o).text();
  // Leaving an edit that still shows the stored value is no change.
  if (only_when_typed && text == from_utf8(FormatCompressorValue(before, param))) return;
  const std::optional<double> typed = ParseNumberWithUnit(utf8(text), unit_of(param));
  if (!typed) {
    // Unparsable text is replaced by the stored value and nothing is sent.
    show_value(param, o, before);
    return;
  }
  // The typed number is clamped to the slider's own range, and that clamped value is what the
  // controls show and what is sent.
  const double v = LimitToSlider(*typed, param, range(param, o));
  logf("SetEdit %g %s\n", v, unit_of(param));
  show_value(param, o, v);
  SetCompressorParam(manager_, link_, o, param, v);
}

void CompressorsWindow::slider_moved(CompressorParam param, int o) {
  // The slider position is converted back to the parameter's units; the edit then gets focus with
  // its text selected, so typing replaces it.
  const double v = FromSliderUnits(slider(param, o).value(), param);
  logf("SetSlider %g %s\n", v, unit_of(param));
  ui::Control e = edit(param, o);
  e.set_text(from_utf8(FormatCompressorValue(v, param)));
  focus_and_select(e);
  SetCompressorParam(manager_, link_, o, param, v);
}

void CompressorsWindow::step(CompressorParam param, int o, bool up) {
  ui::Control s = slider(param, o);
  const std::optional<int> next = StepSlider(s.value(), ParamInfo(param).step, up, range(param, o));
  // When StepSlider gives no position, nothing is changed or sent.
  if (!next) return;
  logf("SetSliderUp %s\n", up ? "up" : "down");
  s.set_value(*next);
  // slider_moved reads the new position, so the edit, the log line and the send follow the stepped
  // value.
  slider_moved(param, o);
}

void CompressorsWindow::move_focus(CompressorParam param, int o, bool forward) {
  // Grid columns are outputs and rows are parameters, with the enum value used as the row;
  // ParamOfRow turns the neighbouring cell's row back into a parameter.
  const GridCell next = GridFocusStep({o, static_cast<int>(param)}, kOutputCount, kCompressorParamCount, forward);
  focus_and_select(edit(*ParamOfRow(next.row), next.column));
}

}  // namespace rm::dialogs
