#include "app/panels/speaker_map_panel.h"

#include "app/panels/row_grid.h"
#include "app/panels/speaker_map.h"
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
    const int index = w->property(ui::kIndexProperty).toInt() + 1;
    const QString pattern = w->property(ui::kPatternProperty).toString();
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
      {"spk_delay_%d", kValueChangedUp, nullptr, "SetChDelayUp"},
      {"spk_delay_%d", kValueChangedDown, nullptr, "SetChDelayUp"},
      {"spk_delay_%d", kReturn, nullptr, "speaker delay edit"},
      {"spk_delay_%d", kKillFocus, nullptr, "speaker delay edit"},
  };
}

void SpeakerMapPanel::build() {
  window().load_rows(QStringLiteral("speaker_positions"), QStringLiteral("xml/row_speaker.ui"), kSpeakerCount);
  QWidget* host = window().find(QStringLiteral("speaker_positions"));
  renumber_from_one(host);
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
  const int role = *p.outputRole.at(manager().Device().focusedOutput);
  for (int n = 1; n <= kSpeakerCount; ++n) {
    control(QStringLiteral("speaker_%d"), n).set_selected(n == role);
    QString delay;
    for (int out = 0; out < kOutputCount; ++out) {
      if (*p.outputRole.at(out) == n) {
        delay = QString::number(p.outputs.at(out)->delay, 'f', 3);
        break;
      }
    }
    control(QStringLiteral("spk_delay_%d"), n).set_text(delay);
  }
}

void SpeakerMapPanel::show_icons() {
  const SceneProfile& p = manager().LiveProfile();
  for (int n = 1; n <= kSpeakerCount; ++n) {
    ui::Control icon = control(QStringLiteral("speaker_%d"), n);
    icon.set_selected(false);
    icon.set_visible(false);
  }
  for (int c = 0; c < kOutputCount; ++c) {
    const int role = *p.outputRole.at(c);
    if (role >= 1 && role <= kSpeakerCount) control(QStringLiteral("speaker_%d"), role).set_visible(true);
  }
  refresh();
}

void SpeakerMapPanel::on_speaker(const ui::Notification& n) {
  if (n.index >= 1 && n.index <= kSpeakerCount) screen_.current_speaker = n.index;
}

}  // namespace rm::app
