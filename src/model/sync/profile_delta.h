#pragma once
// Takes the amplifier from one live profile to another by sending only what differs: the path of
// undo, redo and the A/B swap. Each differing setting goes out as the edit operations send it (the
// same command and layout), queued on the link, so the UI thread never waits for a reply.
#include "link/device_link.h"
#include "model/profile/scene_profile.h"

namespace rm {

// Queues the commands that turn `from` (what the amplifier holds) into `to`; returns how many
// were queued (0 when the two agree in every setting the amplifier keeps).
int PushProfileDifferences(DeviceLink& link, const SceneProfile& from, const SceneProfile& to);

// Whether two profiles differ in a setting the amplifier keeps (names, shown curves and other
// window-only state do not count).
bool AmplifierSettingsDiffer(const SceneProfile& a, const SceneProfile& b);

// How many commands PushProfileDifferences would queue.
int CountProfileDifferences(const SceneProfile& from, const SceneProfile& to);

}  // namespace rm
