#pragma once
// The name table of the ten scene slots as the scene window uses it. The manager keeps each name as
// the amplifier's 16 bytes (GBK); the window shows them decoded and enters them encoded.
#include <string>
#include <string_view>

#include "model/equalizer_manager.h"

namespace rm {

// The text of slot n's name (1-10); empty for an unnamed slot or another n. A name that fills all
// 16 bytes is kept whole in the table; only a last character cut in half by the amplifier's field
// is left off the text.
std::string SceneSlotText(const EqualizerManager& manager, int n);
bool SceneSlotNamed(const EqualizerManager& manager, int n);

enum class SceneSaveOutcome : uint8_t {
  Ok,
  NotEncodable,  // the name has characters the amplifier cannot store
  SameName,      // another slot holds this name already
};

struct SceneSaveCheck {
  SceneSaveOutcome outcome = SceneSaveOutcome::Ok;
  std::string bytes;  // Ok: the 16-byte field to send (zero-padded)
  int clashSlot = 0;  // SameName: the slot holding the name
};

// Whether `name` (UTF-8, as typed) may be saved into slot n. An empty name is always allowed and
// sends an all-zero field. Comparison with the nine other slots is exact on the stored bytes.
SceneSaveCheck CheckSceneSave(const EqualizerManager& manager, int n, std::string_view name);

}  // namespace rm
