#pragma once
// Requests of a whole-state read as data: the initial read after connecting and the read of one
// scene slot are each a fixed list of requests, built here and then run one by one, each waiting
// for its reply. Keeping the list apart from running it lets the order be checked without a device.
#include <atomic>
#include <cstdint>
#include <vector>

#include "link/device_link.h"

namespace rm {

// The request a step sends; the arguments it uses are those of its DeviceLink operation.
enum class ReadOp : uint8_t {
  Source, MainVolume, Acc, UsbPowerPin, SubwooferVolume, Mute, AmpMute, RemOut, SpkOhm, NoiseGate,
  SpeakerConfig, ValidScenes, Delay, ChType, ChSolo, ChLink, ChLock, Filter, PeqBypass, Eq, Trim, MuteCh,
  Phase, MixCh, InputMixTrim, MixSource2, SceneName, OutputBridge,
};

struct ReadStep {
  ReadOp op;
  uint8_t scene = 0;
  uint8_t source = 0;   // or the scene number of a name request, or the bridge pair count
  uint8_t channel = 0;  // EQ output, input row of a mix trim, or the input (N + k) of a cross-source request
  uint8_t first = 0;    // first output or band
  uint8_t last = 0;     // last output or band
  bool operator==(const ReadStep&) const = default;
};

// How running a list of requests ended.
enum class RunResult : uint8_t {
  Done,
  NoReply,  // a request was not sent, or no reply report came within its time-out
  Stopped,  // the stop flag was seen between two requests
};

// Steps 4-14 of the initial read (everything after the handshake), scene 0.
std::vector<ReadStep> InitialReadPlan();
// The requests of a scene-slot read after its ReadScene and pause, with scene argument n.
std::vector<ReadStep> SceneSlotReadPlan(uint8_t n);

// Sends one step's request and reads its reply; true when it was sent and a reply report came.
bool SendReadStep(DeviceLink& link, const ReadStep& step);
// Runs the steps in order; stops at the first one without a reply, or when stop is set.
RunResult RunReadPlan(DeviceLink& link, const std::vector<ReadStep>& steps, const std::atomic<bool>& stop);

}  // namespace rm
