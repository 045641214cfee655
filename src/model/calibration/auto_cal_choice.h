#pragma once
// What the calibration window asks the amplifier to do: which outputs it measures, what it corrects
// and with which effect preset, and the words the amplifier answers with (status codes, failure
// reasons) as language keys. Only outputs 1-8 have a microphone channel on the amplifier.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "model/profile/scene_profile.h"

namespace rm {

inline constexpr int kAutoCalOutputs = 8;
inline constexpr int kAutoCalEffects = 9;

// Correction bits of IRC_Sel_Test_Module.
inline constexpr uint32_t kIrcCorrectEq = 1;
inline constexpr uint32_t kIrcCorrectDelay = 2;
inline constexpr uint32_t kIrcCorrectPhase = 4;

// IRC_Ctrl on-values.
inline constexpr uint8_t kIrcStop = 0;
inline constexpr uint8_t kIrcStart = 1;
inline constexpr uint8_t kIrcApply = 2;
inline constexpr uint8_t kIrcDiscard = 3;

// Status codes of the calibration report.
enum IrcStatus : int {
  IRC_RET_START_TEST = 0,
  IRC_RET_SPK_STATUS_TEST = 1,
  IRC_RET_LEVEL_TEST = 2,
  IRC_RET_DELAY_TEST = 3,
  IRC_RET_TRIM_TEST = 4,
  IRC_RET_EQ_TEST = 5,
  IRC_RET_SPEAKER_RTA_TEST = 6,
  IRC_RET_SPEAKER_RTA_UPDATE = 7,
  IRC_RET_EQ_DATA_UPDATE = 8,
  IRC_RET_TEST_DATA_UPDATE = 9,
  IRC_RET_TEST_DONE = 10,
  IRC_RET_TEST_FAIL = 11,
  IRC_RET_TEST_EXIT = 12,
};

// Why an output cannot be measured.
enum class AutoCalBlock : uint8_t {
  None,
  BridgedOdd,  // the odd output of a bridged pair plays with its partner
  EmptyRole,   // nothing is connected to it
};

// Outputs 0-7 in order.
std::array<AutoCalBlock, kAutoCalOutputs> AutoCalBlocks(const SceneProfile& live);

// Bit i for every chosen output i (0-7).
uint16_t AutoCalChannelMask(std::span<const bool> chosen);
// 1 + the index of the first chosen effect preset, 0 when none is chosen.
uint8_t AutoCalEqMode(std::span<const bool> effects);
// Outputs 0-7 whose bit is set in the mask.
bool AutoCalChannelChosen(uint16_t mask, int64_t channel);

// The tips key of a progress status (1-6 and 9); none for the others.
std::optional<std::string_view> AutoCalStatusKey(int status);
// The tips key of a failure reason (0-5); none for the others.
std::optional<std::string_view> AutoCalFailKey(int64_t reason);
// 10 and 12.
bool AutoCalFinished(int status);

}  // namespace rm
