#pragma once
// The small car map of the main screen: the 24 speaker positions, lit for the focused output's
// role, each with the delay of the first output that drives it.
#include "app/panels/panel.h"

namespace rm::app {

class SpeakerMapPanel final : public Panel {
 public:
  explicit SpeakerMapPanel(MainScreen& screen);

  void build() override;
  // The lit position and the delays.
  void refresh() override;
  // All 24 icons reset and hidden, then the icon of every position an output drives shown.
  void show_icons();

 private:
  void on_speaker(const ui::Notification& n);
  void on_speaker_delay(const ui::Notification& n);
};

}  // namespace rm::app
