#pragma once
// Pushing whole profiles to the amplifier on the waiting send path, so the commands reach it in
// this order. Plain functions over the link; they read only the profiles they are given (a copy
// taken on the UI thread), and check the stop flag between commands.
#include <array>
#include <atomic>
#include <string>

#include "link/device_link.h"
#include "model/profile/scene_profile.h"

namespace rm {

enum class PushResult : uint8_t {
  Done,
  // A command was not sent, not answered within its time-out, or answered NOT_READY: the push
  // ends there.
  NoReply,
  Stopped,
};

// What SetReadWholeProfileToMCU sends: the ten slots with their names, and the live profile.
struct WholeProfile {
  SceneProfile live;
  std::array<SceneProfile, 10> slot_profiles;  // not "slots": that word is a Qt macro
  std::array<std::string, 10> names;
};

// Pause after the live part of the whole push.
inline constexpr int64_t kWholePushSettleMs = 200;

// The profile as scene 0, source 0: main volume and mute, every output's filters and bands, the
// per-output values, the current source's mix masks, and the input-mix rows and cross-source
// entries of the sources with inputs.
PushResult SetReadCurProfileToMCU(DeviceLink& link, const SceneProfile& profile, const std::atomic<bool>& stop);

// Each slot n = 1-10 with scene argument n, named and saved; then the live profile as scene 0.
PushResult SetReadWholeProfileToMCU(DeviceLink& link, const WholeProfile& whole, const std::atomic<bool>& stop);

}  // namespace rm
