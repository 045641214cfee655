/*
 * Loads the speaker-position rows into a grid, places each at its map cell and labels it. It then
 * draws the lit positions and the delay of the output mapped to each one. Build renumbers the
 * loaded rows so positions, names and indices all run 1..24 like the roles. Clicking a position
 * focuses the first output driving it, and delay steps or edits on a position change that output's
 * delay and redraw the screen.
 */
#include "app/panels/speaker_map_panel.h"

#include <algorithm>

#include "app/panels/row_grid.h"
#include "app/panels/speaker_map.h"
#include "model/edit/delay_ops.h"
#include "model/edit/role_ops.h"
#include "model/equalizer_manager.h"
#include "ui/layout_loader.h"

namespace rm::app {
namespace {

using namespace ui::event;

// Row layouts are numbered from 0; speaker positions are numbered 1..24 like the roles they show.
void renumber_from_one(QWidget* host) {
  QList<QWidget*> renamed;
  for (QWidget* w : host->findChildren<QWidget*>()) {
    if (w->property(ui::kIndexProperty).isValid()) renamed << w;
  }
  for (QWidget* w : renamed) {
    // Row 0 with pattern "speaker_%d" becomes "speaker_1", with index 1 and user data "1".
    const int index = w->property(ui::kIndexProperty).toInt() + 1;
    const QString pattern = w->property(ui::kPatternProperty).toString();
    // A widget with an index but no pattern keeps its loaded name and index.
    if (pattern.isEmpty()) continue;
    w->setObjectName(QString(pattern).replace(QLatin1String("%d"), QString::number(index)));
    w->setProperty(ui::kIndexProperty, index);
    w->setProperty(ui::kUserDataProperty, QString::number(index));
  }
}

}  // namespace

SpeakerMapPanel::SpeakerMapPanel(MainScreen& screen) : Panel(screen) {
  notify_routes_ = {
      {"speaker_*", kClick, on(&SpeakerMapPanel::on_speaker), "speaker click"},
      {"spk_delay_%d", kValueChangedUp, on(&SpeakerMapPanel::on_speaker_delay), "SetChDelayUp"},
      {"spk_delay_%d", kValueChangedDown, on(&SpeakerMapPanel::on_speaker_delay), "SetChDelayUp"},
      {"spk_delay_%d", kReturn, on(&SpeakerMapPanel::on_speaker_delay), "speaker delay edit"},
      {"spk_delay_%d", kKillFocus, on(&SpeakerMapPanel::on_speaker_delay), "speaker delay edit"},
  };
}

void SpeakerMapPanel::build() {
  window().load_rows(QStringLiteral("speaker_positions"), QStringLiteral("xml/row_speaker.ui"), kSpeakerCount);
  QWidget* host = window().find(QStringLiteral("speaker_positions"));
  renumber_from_one(host);
  // Runs after renumbering, so the cell function receives 1..24 and reads kSpeakerCells[n - 1];
  // position 1 goes to row 0, column 0.
  arrange_grid(host, [](int n) {
    const SpeakerCell& cell = kSpeakerCells[n - 1];
    return std::pair{cell.row, cell.column};
  });
  for (int n = 1; n <= kSpeakerCount; ++n) {
    control(QStringLiteral("speaker_%d"), n).set_text(QLatin1String(kSpeakerCells[n - 1].label));
  }
}

void SpeakerMapPanel::refresh() {
  const SceneProfile& p = manager().LiveProfile();
  // The focused output's position lights, and its partner's.
  const std::vector<int> lit = LitSpeakerPositions(manager());
  for (int n = 1; n <= kSpeakerCount; ++n) {
    control(QStringLiteral("speaker_%d"), n).set_selected(std::find(lit.begin(), lit.end(), n) != lit.end());
    // A position that no output drives shows an empty delay.
    const int out = OutputOfSpeaker(p, n);
    const QString delay =
        out < 0 ? QString()
                : QString::fromStdString(FormatSpeakerDelay(p.outputs.at(out)->delay, manager().Device().delayUnit));
    control(QStringLiteral("spk_delay_%d"), n).set_text(delay);
  }
}

void SpeakerMapPanel::show_icons() {
  const SceneProfile& p = manager().LiveProfile();
  for (int n = 1; n <= kSpeakerCount; ++n) {
    ui::Control icon = control(QStringLiteral("speaker_%d"), n);
    // Each icon is cleared of selection and hidden before the driven ones are shown again.
    icon.set_selected(false);
    icon.set_visible(false);
  }
  for (int c = 0; c < kOutputCount; ++c) {
    const int role = *p.outputRole.at(c);
    // A role outside 1..kSpeakerCount shows no icon.
    if (role >= 1 && role <= kSpeakerCount) control(QStringLiteral("speaker_%d"), role).set_visible(true);
  }
  // refresh then relights the focused positions and fills in the delays.
  refresh();
}

void SpeakerMapPanel::on_speaker(const ui::Notification& n) {
  // An index outside 1..24 is ignored and leaves current_speaker unchanged.
  if (n.index < 1 || n.index > kSpeakerCount) return;
  screen_.current_speaker = n.index;
  // The first output driving the position is focused; a position nobody drives does nothing.
  const int c = OutputOfSpeaker(manager().LiveProfile(), n.index);
  if (c >= 0) screen_.focus_output(c);
}

void SpeakerMapPanel::on_speaker_delay(const ui::Notification& n) {
  const int c = OutputOfSpeaker(manager().LiveProfile(), n.index);
  if (c < 0) return;
  // Up and down steps go through SetChDelayUp with the output index, while a typed value (Return
  // or focus loss) goes through SetSpeakerDelay with the position number and the edit box text.
  if (n.event == QLatin1String(kValueChangedUp) || n.event == QLatin1String(kValueChangedDown)) {
    SetChDelayUp(manager(), link(), c, n.event == QLatin1String(kValueChangedUp));
  } else {
    SetSpeakerDelay(manager(), link(), n.index, control(n.name).text().toStdString());
  }
  // Every area is redrawn after any delay change, if the redraw hook is set.
  if (screen_.redraw) screen_.redraw();
}

}  // namespace rm::app
