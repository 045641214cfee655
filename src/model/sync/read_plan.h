#pragma once
// Requests of a whole-state read as data: the initial read after connecting and the read of one
// scene slot are each a fixed list of requests, built here and then run one by one, each waiting
// for its reply. Keeping the list apart from running it lets the order be checked without a device.
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "link/device_link.h"

namespace rm {

// The request a step sends; the arguments it uses are those of its DeviceLink operation.
enum class ReadOp : uint8_t {
  Source,
  MainVolume,
  Acc,
  UsbPowerPin,
  SubwooferVolume,
  Mute,
  AmpMute,
  RemOut,
  SpkOhm,
  NoiseGate,
  SpeakerConfig,
  ValidScenes,
  Delay,
  ChType,
  ChSolo,
  ChLink,
  ChLock,
  Filter,
  PeqBypass,
  Eq,
  Trim,
  MuteCh,
  Phase,
  MixCh,
  InputMixTrim,
  MixSource2,
  SceneName,
  OutputBridge,
  DspEffect,
  Compressor,
  CompressorOn,
  InputThreshold,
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
  NoReply,  // a request could not be sent, or (where gaps are not allowed) stayed without its reply
  Stopped,  // the stop flag was seen between two requests
};

// How one request ended.
enum class StepResult : uint8_t {
  Answered,    // its own reply came
  Unanswered,  // sent, but its reply was bad (failed checksum, NOT_READY), late or missing
  NotSent,     // the device could not be written to
};

// A request whose reply is bad, late or missing is sent again, up to this many times in all.
inline constexpr int kReadAttempts = 3;

// Steps 4-14 of the initial read (everything after the handshake), scene 0.
std::vector<ReadStep> InitialReadPlan();
// The requests of a scene-slot read after its ReadScene and pause, with scene argument n.
std::vector<ReadStep> SceneSlotReadPlan(uint8_t n);

// Sends one step's request and waits for its own reply.
StepResult SendReadStep(DeviceLink& link, const ReadStep& step);
// Runs the steps in order, each tried up to kReadAttempts times. Without `unread` the run ends at
// the first step left unanswered; with it, such steps are listed there and the run goes on, so one
// request the amplifier does not answer does not make the whole read fail. A step that cannot be
// sent (the device is gone) always ends the run. Once a step is left unanswered, the later steps of
// the same op are listed unread without being sent.
RunResult RunReadPlan(DeviceLink& link, const std::vector<ReadStep>& steps, const std::atomic<bool>& stop,
                      std::vector<ReadStep>* unread = nullptr);

// The language key naming the group of settings a step reads ("read_trims", "read_eq", ...).
const char* ReadGroupKey(ReadOp op);
// The groups of the steps, each once, in the order of the steps.
std::vector<std::string> ReadGroupKeys(const std::vector<ReadStep>& steps);
// The group of settings a setter of class cls and subcommand subcmd changes: the group of the
// request with the same class and subcommand, or the system settings for a setter no read step
// reads back.
const char* ReadGroupKeyOfCommand(uint8_t cls, uint8_t subcmd);

}  // namespace rm
