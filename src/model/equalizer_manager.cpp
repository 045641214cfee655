/*
 * Owns the live profile, the ten slot profiles, their names, the device state and one curve per
 * output. Each output has its own curve engine built from the shared grid_. The curves_ receive
 * the engines' results, with frequencies copied from the grid once at construction, so
 * UpdateChannelCurve rewrites only magnitude and phase. Profile maps a scene number to the live
 * profile or a slot. Held protection violations accumulate through NoteHeld until TakeHeld drains
 * them.
 */
#include "model/equalizer_manager.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "model/profile/curve_params.h"
#include "model/profile/profile_ops.h"

namespace rm {

// curves_ is sized in the initializer; engines_ is reserved and then filled with one engine per
// output, each built from grid_.
EqualizerManager::EqualizerManager() : curves_(kOutputCount) {
  engines_.reserve(kOutputCount);
  for (int c = 0; c < kOutputCount; ++c) engines_.emplace_back(grid_);
  for (ChannelCurve& curve : curves_) {
    // The frequency axis is written only here; later curve updates leave freq as it is.
    std::copy(grid_.Frequencies().begin(), grid_.Frequencies().end(), curve.freq.begin());
  }
}

SceneProfile* EqualizerManager::Profile(int scene) {
  if (scene == 0) return &live_;
  // Scene 1 maps to slots_[0] and scene 10 to slots_[9].
  if (scene >= 1 && scene <= kSceneSlotCount) return &slots_[static_cast<size_t>(scene - 1)];
  return nullptr;
}

const SceneProfile* EqualizerManager::Profile(int scene) const {
  // The const overload reuses the non-const lookup, which changes nothing.
  return const_cast<EqualizerManager*>(this)->Profile(scene);
}

std::optional<std::string> EqualizerManager::SceneName(int n) const {
  if (n < 1 || n > kSceneSlotCount) return std::nullopt;
  const auto& raw = sceneNames_[static_cast<size_t>(n - 1)];
  // A name that fills all 16 bytes has no zero byte, so find returns end and all 16 characters are
  // returned.
  const auto end = std::find(raw.begin(), raw.end(), '\0');
  return std::string(raw.begin(), end);
}

bool EqualizerManager::SetSceneName(int n, std::string_view name) {
  if (n < 1 || n > kSceneSlotCount) return false;
  auto& raw = sceneNames_[static_cast<size_t>(n - 1)];
  // Zero-filling first clears any tail of a longer previous name; a name of 16 bytes or more is
  // cut to 16 and stored with no terminating zero.
  raw.fill('\0');
  std::memcpy(raw.data(), name.data(), std::min(name.size(), raw.size()));
  return true;
}

bool EqualizerManager::SetFocusedOutput(int c) {
  if (!IsValidOutput(c)) return false;
  device_.focusedOutput = c;
  RefreshFocusedPartner();
  return true;
}

int EqualizerManager::RefreshFocusedPartner() {
  // The stored partner is updated only here, so after the live profile changes its pairing this
  // must be called again.
  device_.focusedPartner = PartnerOf(live_, device_.focusedOutput);
  return device_.focusedPartner;
}

void EqualizerManager::OnDisconnected() { live_.model = kModelDisconnected; }

bool EqualizerManager::UpdateChannelCurve(int channel, bool eqBypass, int pointCount) {
  if (!IsValidOutput(channel) || pointCount != kCurvePointCount) return false;
  const auto i = static_cast<size_t>(channel);
  ChannelCurve& curve = curves_[i];
  // Compute writes straight into the stored curve's arrays; its result is returned as is.
  return engines_[i].Compute(CurveParamsOf(live_, channel, eqBypass), curve.magnitude, curve.phase);
}

void EqualizerManager::UpdateAllChannelCurves() {
  // Each output uses its own bypass flag from the live profile; the per-output results are not
  // checked.
  for (int c = 0; c < kOutputCount; ++c) UpdateChannelCurve(c, live_.outputs.at(c)->bypass != 0);
}

const ChannelCurve* EqualizerManager::Curve(int channel) const {
  return IsValidOutput(channel) ? &curves_[static_cast<size_t>(channel)] : nullptr;
}

void EqualizerManager::NoteHeld(const std::vector<Violation>& held) {
  // One entry per output, rule and band: a drag that pushes on a floor says so once.
  for (const Violation& v : held) {
    // A linear search for the same output, rule and band; a match is overwritten in place with the
    // newer entry.
    const auto same = std::find_if(held_.begin(), held_.end(), [&](const Violation& h) {
      return h.output == v.output && h.rule == v.rule && h.band == v.band;
    });
    if (same == held_.end()) held_.push_back(v);
    else *same = v;
  }
}

// Exchange leaves held_ empty, so each violation is handed out once.
std::vector<Violation> EqualizerManager::TakeHeld() { return std::exchange(held_, {}); }

}  // namespace rm
