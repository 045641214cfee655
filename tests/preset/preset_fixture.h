#pragma once
// Profiles for the preset tests, built from a seed: every value a preset file carries gets a value
// that differs from the defaults and from the other fields, so a reader that skips, swaps or
// rounds a field is caught by comparing whole profiles.
#include <cjson/cJSON.h>

#include <memory>
#include <string>

#include "model/profile/scene_profile.h"
#include "preset/preset_text.h"

namespace rm::test {

// Which parts to vary: slots of a whole-configuration file carry no header values and no input
// phases, and that file does not carry bridge flags at all.
struct Carried {
  bool header = true;
  bool inMixPhase = true;
  bool bridge = true;
};

inline void FillCarried(SceneProfile& p, int seed, Carried carried = {}) {
  if (carried.header) {
    p.currentSource = 1 + seed % 8;
    p.mainVolume = 11 + seed;
    p.acc = 3 + seed;
    p.mainMute = 1;
  }
  for (int c = 0; c < kOutputCount; ++c) {
    ChannelSettings& ch = *p.outputs.at(c);
    ch.gain = c == 0 ? -3.5f : -0.5f * static_cast<float>(c + seed);  // output 0 always -3.5 dB
    ch.mute = static_cast<uint32_t>((c + seed) % 2);
    ch.delay = 0.021f * static_cast<float>(c + seed + 1);
    ch.solo = static_cast<uint8_t>((c + seed + 1) % 2);
    ch.phase = static_cast<uint8_t>((c + seed) % 2);
    ch.bypass = static_cast<uint8_t>((c + seed + 1) % 2);
    ch.crossover = {(c + seed) % 4, {100 + c + seed, 1, 2, 0}, {5000 + c + seed, 2, 4, 0}};
    int j = 0;
    for (EqBand& band : p.BandRow(c)) {
      band.eqGain = -1.5f + 0.5f * static_cast<float>(j);
      band.eqFactor = 0.7f + 0.1f * static_cast<float>(j + seed);
      band.freq = 30 + 100 * j + seed;
      band.enable = static_cast<uint8_t>((j + c + seed) % 2);
      ++j;
    }
    p.outputRole.set(c, (c + seed) % 25);
    p.assignedRole.set(c, (c + seed + 1) % 25);
    p.linkPartner.set(c, (c + seed) % 2 ? c ^ 1 : kNoPartner);
    p.curveShown.set(c, (c + seed) % 2);
  }
  for (int s = 0; s < kSourceCount; ++s) {
    for (int i = 0; i < kMixInputSlots; ++i) {
      p.mixMask.set(s, i, static_cast<uint32_t>(s * 10 + i + seed) & 0xFFu);
      for (int c = 0; c < kOutputCount; ++c) p.inputMix.level.at(s)->set(i, c, s * 100 + i * 10 + c + seed);
      p.inputMix.viceSource.set(s, i, (s + i + seed) % 9);
      p.inputMix.viceChannel.set(s, i, (s * i + seed) % 8);
      p.inputMix.viceGain.set(s, i, -(s + i + seed));
      if (carried.inMixPhase && i < 8) p.inputMix.inputPhase.set(s, i, (s + i + seed) % 2);
    }
  }
  if (carried.bridge) {
    for (int k = 0; k < kBridgePairCount; ++k) p.bridge.set(k, static_cast<uint32_t>((k + seed) % 2));
  }
  p.linkOn = 1;
  p.lockOn = 1;
}

inline SceneFileContent SceneContent(int seed) {
  SceneFileContent content;
  FillCarried(content.profile, seed);
  content.focusedOutput = 1 + seed % 9;
  return content;
}

inline std::unique_ptr<WholeFileContent> WholeContent(int seed) {
  auto content = std::make_unique<WholeFileContent>();
  FillCarried(content->whole.live, seed, {true, true, false});
  for (size_t k = 0; k < content->whole.slot_profiles.size(); ++k) {
    FillCarried(content->whole.slot_profiles[k], seed + 1 + static_cast<int>(k), {false, false, false});
    content->whole.names[k] = "scene " + std::to_string(k + 1);
  }
  content->focusedOutput = 1 + seed % 9;
  return content;
}

// Edits of a preset text for the reading tests, addressed by a path of keys and indexes such as
// "channels/3/eqArray".
inline constexpr const char* kRemove = nullptr;
inline constexpr const char* kDropLast = "<drop last>";

inline std::string Edited(const std::string& text, const std::string& path, const char* replacement) {
  std::unique_ptr<cJSON, decltype(&cJSON_Delete)> root(cJSON_Parse(text.c_str()), &cJSON_Delete);
  if (!root) return {};
  cJSON* parent = nullptr;
  cJSON* item = root.get();
  size_t start = 0;
  while (item != nullptr && start <= path.size()) {
    const size_t slash = path.find('/', start);
    const std::string step = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    parent = item;
    item = cJSON_IsArray(item) ? cJSON_GetArrayItem(item, std::stoi(step))
                               : cJSON_GetObjectItemCaseSensitive(item, step.c_str());
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  if (item == nullptr) return {};
  if (replacement == kRemove) {
    cJSON_Delete(cJSON_DetachItemViaPointer(parent, item));
  } else if (std::string(replacement) == kDropLast) {
    cJSON_DeleteItemFromArray(item, cJSON_GetArraySize(item) - 1);
  } else {
    cJSON* value = cJSON_Parse(replacement);
    if (cJSON_IsArray(parent)) {
      cJSON_ReplaceItemInArray(parent, std::stoi(path.substr(path.rfind('/') + 1)), value);
    } else {
      cJSON_ReplaceItemInObjectCaseSensitive(parent, item->string, value);
    }
  }
  char* printed = cJSON_PrintUnformatted(root.get());
  std::string out(printed);
  cJSON_free(printed);
  return out;
}

}  // namespace rm::test
