#pragma once
// Read-back of a bulk change. After many commands went out at once (a file or scene load, a bridge
// or link copy, a reset, a calibration or an import), the settings those commands touched are asked
// of the amplifier again and compared with what the model sent: a value the amplifier rounded,
// refused or never took is found and listed, and the model then holds the amplifier's value, so the
// screen never shows what the amplifier does not hold.
//
// The steps: record the commands written (SentCommandRecorder, a transport wrapper), derive the
// requests that read them back (ReadBackPlan, one table row per setter), run those requests, then
// compare the model's profile from before the read with the one the replies produced
// (CompareWithAmplifier) and give back what the model holds beyond the amplifier (KeepModelWhereEqual).
// Nothing here depends on a widget toolkit; the window and the command-line client share it.
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "link/forwarding_transport.h"
#include "model/profile/scene_profile.h"
#include "model/sync/read_plan.h"

namespace rm {

// One setter as it went out: its packet class and subcommand.
struct SentCommand {
  uint8_t cls = 0;
  uint8_t subcmd = 0;
  auto operator<=>(const SentCommand&) const = default;
};

// Watches the reports written to the amplifier and keeps the setters among them. Written on the
// link's threads, taken on the UI thread.
class SentCommandRecorder final : public ForwardingTransport {
 public:
  explicit SentCommandRecorder(HidTransport& inner) : ForwardingTransport(inner) {}
  int write(const uint8_t* data, size_t length) override;
  // Forgets what was recorded: the next bulk change starts here.
  void Start();
  // What was recorded since Start(), each command once; the record is then empty.
  std::vector<SentCommand> Take();

 private:
  std::mutex mutex_;
  std::set<SentCommand> sent_;
};

// The live-settings requests that read back what these setters wrote, in the order of the initial
// read; empty when none of them writes a setting the model compares (a name, a scene save).
std::vector<ReadStep> ReadBackPlan(const std::vector<SentCommand>& sent);
// Every setting the model compares: the plan read back after a whole profile push.
std::vector<ReadStep> FullReadBackPlan();

// One setting the amplifier holds otherwise than the model sent it.
struct SettingMismatch {
  std::string name;  // "output 3 band 5 gain"
  std::string sent;  // "-16.2 dB"
  std::string held;  // "-16.3 dB"
  bool operator==(const SettingMismatch&) const = default;
};

// The settings the plan's requests cover whose value, as the amplifier holds it, differs between
// `sent` (the model before the read) and `held` (the model after the replies were applied). Values
// are compared at the amplifier's own resolution; a disabled band counts as flat (gain 0), since
// that is what it plays.
std::vector<SettingMismatch> CompareWithAmplifier(const SceneProfile& sent, const SceneProfile& held,
                                                  const std::vector<ReadStep>& plan);

// A band read back says nothing of the model's own band state (a disabled band's stored gain): where
// the amplifier holds what was sent, the band goes back to the model's own.
void KeepModelWhereEqual(const SceneProfile& sent, SceneProfile& held);

// "2 settings differ on the amplifier"
std::string MismatchHeading(size_t count);
// "output 3 band 5 gain: sent -16.2 dB, amplifier holds -16.3 dB"
std::string MismatchLine(const SettingMismatch& mismatch);

}  // namespace rm
