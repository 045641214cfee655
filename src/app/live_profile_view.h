#pragma once
// Draws the controller's live profile into the main screen's controls: main volume, ACC, source,
// every output's role, gain, delay, switches and input buttons, the focused output's crossover and
// EQ rows, the speaker positions and the curve control. Used when the window opens, so that the
// screen shows the model's values before any amplifier has answered.
namespace rm {
class EqualizerManager;
}

namespace rm::ui {
class Window;
}

namespace rm::app {

void show_live_profile(ui::Window& window, EqualizerManager& manager);

}  // namespace rm::app
