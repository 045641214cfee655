#pragma once
// The controller's state owner: the live profile (scene 0), the ten scene-slot profiles, their
// names, the device-wide state and the response curve of every output. The connection controller
// (model/sync) works on a manager it is given; the manager knows nothing of it. Used on the UI
// thread only.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "curve/channel_curve.h"
#include "curve/curve_types.h"
#include "model/profile/device_state.h"
#include "model/profile/scene_profile.h"
#include "model/protection/protection_check.h"

namespace rm {

inline constexpr int kSceneSlotCount = 10;
inline constexpr size_t kSceneNameBytes = 16;

// One output's curve on the fixed grid: frequency (Hz), total magnitude (dB) and total phase in
// display units (+-pi -> +-12).
struct ChannelCurve {
  std::array<double, kCurvePointCount> freq{};
  std::array<double, kCurvePointCount> magnitude{};
  std::array<double, kCurvePointCount> phase{};
};

class EqualizerManager {
 public:
  EqualizerManager();
  EqualizerManager(const EqualizerManager&) = delete;
  EqualizerManager& operator=(const EqualizerManager&) = delete;

  SceneProfile& LiveProfile() { return live_; }
  const SceneProfile& LiveProfile() const { return live_; }
  // Scene 0 is the live profile, scenes 1-10 the slots; any other number yields none.
  SceneProfile* Profile(int scene);
  const SceneProfile* Profile(int scene) const;

  // Name of scene slot n (1-10), up to its first zero byte; none for another n.
  std::optional<std::string> SceneName(int n) const;
  // Stores at most 16 bytes of name (the rest of the slot is zero-filled); false for another n.
  bool SetSceneName(int n, std::string_view name);

  DeviceState& Device() { return device_; }
  const DeviceState& Device() const { return device_; }

  // Focuses output c and recomputes its partner; false (nothing changed) for an invalid output.
  bool SetFocusedOutput(int c);
  // Partner of the focused output from the live profile, stored and returned.
  int RefreshFocusedPartner();

  // After a disconnection the model number reads -1 again; everything else stays.
  void OnDisconnected();

  // Recomputes the curve of output `channel` from the live profile with N = 512 points. Refused
  // (false, curve untouched) for an invalid channel or any other point count.
  bool UpdateChannelCurve(int channel, bool eqBypass, int pointCount = kCurvePointCount);
  // Every output, each with its own equaliser-bypass flag.
  void UpdateAllChannelCurves();
  // The curve of an output; nullptr for an invalid output.
  const ChannelCurve* Curve(int channel) const;

  // The driver protection every send of the live profile is held to.
  DriverProtection& Protection() { return protection_; }
  const DriverProtection& Protection() const { return protection_; }
  // What sends held at a protection limit since the last call, for the window to say.
  void NoteHeld(const std::vector<Violation>& held);
  std::vector<Violation> TakeHeld();

 private:
  SceneProfile live_;
  std::array<SceneProfile, kSceneSlotCount> slots_;
  std::array<std::array<char, kSceneNameBytes>, kSceneSlotCount> sceneNames_{};
  DeviceState device_;
  CurveGrid grid_;
  std::vector<ChannelCurveEngine> engines_;
  std::vector<ChannelCurve> curves_;
  DriverProtection protection_;
  std::vector<Violation> held_;
};

}  // namespace rm
