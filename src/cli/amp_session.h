#pragma once
// One run's amplifier: the lock, the transport (the real amplifier or the virtual one with its
// state file), the device link, the window's manager and connection controller, and a message pump
// that plays the main window's part on this thread. Connecting, reading, pushing and the scene
// sequences are the window's own; this class only runs them to their end and says how it went.
#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "base/instance_lock.h"
#include "base/poster.h"
#include "cli/cli_environment.h"
#include "cli/progress.h"
#include "link/device_link.h"
#include "model/equalizer_manager.h"
#include "model/sync/connection_controller.h"
#include "model/sync/read_back.h"
#include "preset/preset_text.h"

namespace rm::sim {
class VirtualAmplifier;
}

namespace rm::cli {

struct SessionOptions {
  bool virtualAmp = false;
  std::filesystem::path stateFile;  // empty: the virtual amplifier starts from its factory state
  bool quiet = false;
  // Read back what a load, set or import sent and compare it with the model.
  bool verify = true;
};

// How a step ended: kExitDone, or the exit code and what to tell the user.
struct Status {
  int code = kExitDone;
  std::string message;
  bool ok() const { return code == kExitDone; }
  static Status Failed(int code, std::string message) { return {code, std::move(message)}; }
};

// What the window's messages say, for a terminal.
std::string MessageText(const MessageRequest& message);

class AmpSession {
 public:
  AmpSession(CliEnvironment& env, SessionOptions options, std::ostream& err);
  ~AmpSession();
  AmpSession(const AmpSession&) = delete;
  AmpSession& operator=(const AmpSession&) = delete;

  // Takes the lock, opens the amplifier and reads it whole, as the window's connect does; on
  // success command sending is on.
  Status Connect();
  // Asks the amplifier for its flash version and its current scene slot, which the connect
  // sequence does not read.
  void ReadIdentity();
  // Waits (bounded) until the queued edits have been sent, then applies what came back. The commands
  // the amplifier did not take (refused, unanswered, unsent) go to notTaken; without it they fail
  // the step. An amplifier that left the bus ends the wait at once and fails the step.
  Status FlushEdits(std::vector<QueuedFailure>* notTaken = nullptr);
  // Reads back what the edits sent since connecting wrote; kExitDiffers, with the settings, when
  // the amplifier holds other values (the model then holds the amplifier's). Done after FlushEdits.
  Status VerifyEdits();
  // Reads the live settings again, so what is shown is what the amplifier holds.
  Status ReadLive();
  // The ten slots and the live settings read again (the whole-configuration read).
  Status ReadWhole();
  // The live profile, or the whole configuration, pushed by the controller's threads.
  Status PushLive();
  Status PushWhole();
  // The scene window's sequences.
  Status LoadScene(int slot);
  Status SaveScene(int slot, const std::string& nameBytes);
  Status DeleteScene(int slot);
  // Reads the whole configuration and writes it as a backup; `where` is the file written.
  Status Backup(std::filesystem::path& where);
  // Says goodbye to the amplifier and, for the virtual one with a state file, saves its state.
  Status Finish();

  EqualizerManager& manager() { return manager_; }
  DeviceLink& link() { return *link_; }
  sim::VirtualAmplifier* virtual_amplifier() { return amp_; }

 private:
  class View;
  // Hands every posted message to the controller (and the scene window's current-slot report to
  // the manager), as the window's loop does.
  void Pump();
  // Pumps until the controller's worker has ended and nothing is left.
  void PumpUntilIdle();
  Status PushIncompleteOr(Status fallback);
  // How the last read-back ended, as the run's status.
  Status ReadBackStatus() const;
  // The lock on what this run holds: the amplifier, or the virtual amplifier's state file.
  Status TakeLock();
  // Whether the amplifier is still listed on the bus.
  bool Present();

  CliEnvironment& env_;
  SessionOptions options_;
  std::ostream& err_;
  Progress progress_;
  std::unique_ptr<InstanceLock> lock_;
  std::unique_ptr<HidTransport> transport_;
  sim::VirtualAmplifier* amp_ = nullptr;
  std::unique_ptr<CountingTransport> counting_;
  std::unique_ptr<SentCommandRecorder> recorder_;
  CollectingPoster poster_;
  std::unique_ptr<DeviceLink> link_;
  EqualizerManager manager_;
  std::unique_ptr<View> view_;
  std::unique_ptr<ConnectionController> controller_;
  std::atomic<bool> stop_{false};
  bool opened_ = false;
  bool finished_ = false;
  // Queued commands the amplifier did not take, as the link reported them since the last flush.
  std::vector<QueuedFailure> notTaken_;
};

}  // namespace rm::cli
