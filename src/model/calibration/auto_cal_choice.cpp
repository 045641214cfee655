/*
 * Turns the calibration window's choices into the values the amplifier's commands take, and turns
 * the amplifier's status codes and failure reasons into language keys. Outputs are checked against
 * the live scene to find the ones that cannot be measured. The output mask and the effect mode
 * come from arrays of chosen flags, and the key lookups read bounds-checked tables.
 */
#include "model/calibration/auto_cal_choice.h"

#include "model/profile/output_roles.h"

namespace rm {
namespace {

// Indexed by status code. An empty entry means there is no tips key, so codes 0, 7 and 8 give
// none, and codes 10 and above fall outside the table.
constexpr std::array<std::string_view, 10> kStatusKeys = {
    "",
    "detect_speaker",
    "detect_level",
    "detect_location",
    "adjust_ch_volume",
    "compensate_eq",
    "test_freq_response",
    "",
    "",
    "test_freq_response",
};

constexpr std::array<std::string_view, 6> kFailKeys = {
    "irc_failed_level", "irc_failed_mic",       "irc_failed_speaker",
    "irc_failed_delay", "irc_failed_ch_volume", "irc_failed_eq",
};

}  // namespace

std::array<AutoCalBlock, kAutoCalOutputs> AutoCalBlocks(const SceneProfile& live) {
  std::array<AutoCalBlock, kAutoCalOutputs> blocks{};
  for (int i = 0; i < kAutoCalOutputs; ++i) {
    // An odd bridged output is marked BridgedOdd whatever its role. The empty-role check only runs
    // when that test fails.
    if (i % 2 == 1 && live.IsBridged(i)) {
      blocks[static_cast<size_t>(i)] = AutoCalBlock::BridgedOdd;
    } else if (live.outputRole.value_or(i, kRoleEmpty) == kRoleEmpty) {
      blocks[static_cast<size_t>(i)] = AutoCalBlock::EmptyRole;
    }
  }
  return blocks;
}

uint16_t AutoCalChannelMask(std::span<const bool> chosen) {
  uint16_t mask = 0;
  // Entries past output 7 are ignored. Example: {true, false, true} sets bits 0 and 2, giving mask
  // 5.
  for (size_t i = 0; i < chosen.size() && i < kAutoCalOutputs; ++i)
    if (chosen[i]) mask = static_cast<uint16_t>(mask | (1u << i));
  return mask;
}

uint8_t AutoCalEqMode(std::span<const bool> effects) {
  // Only the first true entry counts: {false, true, true} gives mode 2.
  for (size_t i = 0; i < effects.size() && i < kAutoCalEffects; ++i)
    if (effects[i]) return static_cast<uint8_t>(i + 1);
  return 0;
}

bool AutoCalChannelChosen(uint16_t mask, int64_t channel) {
  return channel >= 0 && channel < kAutoCalOutputs && (mask & (1u << channel)) != 0;
}

std::optional<std::string_view> AutoCalStatusKey(int status) {
  if (status < 0 || status >= static_cast<int>(kStatusKeys.size())) return std::nullopt;
  const std::string_view key = kStatusKeys[static_cast<size_t>(status)];
  if (key.empty()) return std::nullopt;
  return key;
}

std::optional<std::string_view> AutoCalFailKey(int64_t reason) {
  if (reason < 0 || reason >= static_cast<int64_t>(kFailKeys.size())) return std::nullopt;
  return kFailKeys[static_cast<size_t>(reason)];
}

bool AutoCalFinished(int status) { return status == IRC_RET_TEST_DONE || status == IRC_RET_TEST_EXIT; }

}  // namespace rm
