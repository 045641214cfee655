#pragma once
// What a paired page may ask for, as typed values. Every text from the socket is parsed here,
// with its limits, before anything reaches the model: a message is one JSON object with an "op"
// from the table below and exactly that op's fields, each of the right type and within range.
// Anything else is refused with a sentence for the page and changes nothing.
#include <optional>
#include <string>
#include <string_view>

namespace rm::remote {

// The longest text message taken; longer ones are refused unread.
inline constexpr int kMaxMessageBytes = 16 * 1024;

enum class RemoteOp {
  kMainVolume,  // value: position 0..40
  kMainMute,    // on
  kSceneLoad,   // scene 1..10
  kAbSwap,
  kFocus,        // output
  kOutputGain,   // output, value dB -60..0
  kOutputMute,   // output, on
  kOutputPhase,  // output, on (reversed)
  kBandGain,     // output, band, value dB -18..+12
};

struct RemoteEdit {
  RemoteOp op = RemoteOp::kMainVolume;
  int output = -1;
  int band = -1;
  int scene = 0;
  double value = 0.0;
  bool on = false;
  // A slider still moving: its moves make one step of the edit history until the last one.
  bool drag = false;
};

struct ParsedMessage {
  std::optional<RemoteEdit> edit;
  std::string error;  // with no edit
};

ParsedMessage ParseRemoteMessage(std::string_view text);

}  // namespace rm::remote
