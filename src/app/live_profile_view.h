#pragma once
// Draws the controller's model into the main screen's controls: main volume, ACC, source, every
// output's role, gain, delay, switches and input buttons, the focused output's crossover and EQ
// rows, the speaker positions, the device switches and the curve control. The whole screen is
// drawn when the window opens and after a profile push; an update record redraws only its part.
namespace rm {
class EqualizerManager;
struct DeviceReports;
}  // namespace rm

namespace rm::ui {
class Window;
}

namespace rm::app {

// Everything, recomputing the curves first.
void show_live_profile(ui::Window& window, EqualizerManager& manager);

// The parts, as update records name them.
void show_source(ui::Window& window, const EqualizerManager& manager);
void show_main_volume(ui::Window& window, const EqualizerManager& manager);
void show_acc(ui::Window& window, const EqualizerManager& manager);
void show_output(ui::Window& window, const EqualizerManager& manager, int output);
void show_outputs(ui::Window& window, const EqualizerManager& manager);
// Crossover, EQ rows, gain and bypass text of the focused output.
void show_focused_output(ui::Window& window, const EqualizerManager& manager);
void show_speakers(ui::Window& window, const EqualizerManager& manager);
// All 24 speaker icons reset and hidden, then the icon of every position an output drives shown.
void show_speaker_icons(ui::Window& window, const EqualizerManager& manager);
void show_link_and_lock(ui::Window& window, const EqualizerManager& manager);
void show_bridges(ui::Window& window, const EqualizerManager& manager);
// Amplifier on/off, remote outputs, impedance and noise gate.
void show_device_switches(ui::Window& window, const EqualizerManager& manager);
// The "DSP ON"/"DSP OFF" option, shown once the device has reported it.
void show_effect_switch(ui::Window& window, const DeviceReports& reports);
// The curve control from the curves the manager holds (no recomputation).
void show_equalizer(ui::Window& window, const EqualizerManager& manager);

}  // namespace rm::app
