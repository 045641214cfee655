#pragma once
// Two stored tunes to compare by ear. "Store A" / "Store B" capture the live profile; the swap
// sends only the settings in which the playing tune and the other one differ. Edits made while a
// slot plays belong to that slot: the swap keeps them in it before it leaves.
#include <functional>
#include <optional>

#include "link/device_link.h"
#include "model/profile/scene_profile.h"

namespace rm {

enum class AbSlot { kNone, kA, kB };

class AbSlots {
 public:
  void Store(AbSlot slot, const SceneProfile& live);
  bool Has(AbSlot slot) const;
  AbSlot Playing() const { return playing_; }
  // Commands a swap would send now: the settings in which the two slots differ (-1 while a slot
  // is empty).
  int Differences() const;

  struct Swap {
    bool done = false;
    AbSlot now_playing = AbSlot::kNone;
    int commands = 0;
  };
  // Both slots stored: keeps `live` in the slot playing (A when none yet), queues the commands
  // to the other one and makes `live` that slot's profile. `hold`, when given, may change the
  // other slot's tune before anything of it is sent (the driver protection's limits).
  Swap SwapTo(DeviceLink& link, SceneProfile& live, const std::function<void(SceneProfile&)>& hold = {});

 private:
  std::optional<SceneProfile>& slot(AbSlot s) { return s == AbSlot::kB ? b_ : a_; }
  const std::optional<SceneProfile>& slot(AbSlot s) const { return s == AbSlot::kB ? b_ : a_; }

  std::optional<SceneProfile> a_;
  std::optional<SceneProfile> b_;
  AbSlot playing_ = AbSlot::kNone;
};

}  // namespace rm
