#pragma once
// The preferences: whether phase and mute edits follow linked outputs. They are remembered in the
// settings file across runs (keys "link_phase", "link_mute"); the USB audio mode is the
// amplifier's own state (SetUsbOption). No widgets here.
#include <string_view>

namespace rm {

class ConfigStore;
class EqualizerManager;
struct DeviceState;

inline constexpr std::string_view kLinkPhaseKey = "link_phase";
inline constexpr std::string_view kLinkMuteKey = "link_mute";

// At start-up: the remembered switches (missing ones keep their default, on).
void LoadLinkPreferences(DeviceState& state, const ConfigStore& store);
// The switch in the model and in the settings file.
void SetLinkPhase(EqualizerManager& m, ConfigStore& store, bool on);
void SetLinkMute(EqualizerManager& m, ConfigStore& store, bool on);

}  // namespace rm
