/*
 * Reads and checks scene slot names against the manager's stored bytes, decoding them for display
 * and encoding a typed name before it is saved.
 */
#include "model/edit/scene_slots.h"

#include "model/units/scene_name_codec.h"

namespace rm {

std::string SceneSlotText(const EqualizerManager& manager, int n) {
  // An absent name reads as an empty string.
  return DecodeSceneName(manager.SceneName(n).value_or(""));
}

bool SceneSlotNamed(const EqualizerManager& manager, int n) { return !manager.SceneName(n).value_or("").empty(); }

SceneSaveCheck CheckSceneSave(const EqualizerManager& manager, int n, std::string_view name) {
  SceneSaveCheck check;
  const EncodedSceneName encoded = EncodeSceneName(name);
  if (!encoded.ok()) {
    check.outcome = SceneSaveOutcome::NotEncodable;
    return check;
  }
  // An empty name skips the clash check, so any number of slots can be unnamed.
  if (!encoded.bytes.empty()) {
    for (int j = 1; j <= kSceneSlotCount; ++j) {
      if (j != n && manager.SceneName(j).value_or("") == encoded.bytes) {
        check.outcome = SceneSaveOutcome::SameName;
        check.clashSlot = j;
        return check;
      }
    }
  }
  check.bytes = encoded.bytes;
  // Padded with zeros to the field width; resize also cuts a longer encoding to that width.
  check.bytes.resize(kSceneNameFieldBytes, '\0');
  return check;
}

}  // namespace rm
