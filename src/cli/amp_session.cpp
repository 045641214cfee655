/*
 * Runs the window's amplifier sequences from a terminal on one thread. Connect takes the lock,
 * builds the transport (hardware or a virtual amplifier loaded from its state file), wraps it in a
 * CountingTransport for progress, and builds recorder, link and controller around a
 * CollectingPoster and a widget-free View. Each later step starts a controller or link sequence,
 * then pumps the posted messages itself and turns the outcome into a Status. Connect must succeed
 * before any other step, because they dereference link_ and controller_. Finish says goodbye and
 * saves a virtual amplifier's state; MessageText turns the View's message keys into English.
 */
#include "cli/amp_session.h"

#include <utility>

#include "link/hid_transport.h"
#include "link/messages.h"
#include "model/edit/queue_wait.h"
#include "model/sync/amp_stack.h"
#include "model/sync/null_main_view.h"
#include "model/sync/initial_read.h"
#include "model/sync/scene_threads.h"
#include "preset/backup.h"
#include "preset/preset_file.h"
#include "sim/amp_state_file.h"
#include "sim/virtual_amplifier.h"

namespace rm::cli {

namespace {

// How long a run waits for another run on the same state file to finish, and how often it looks.
constexpr int64_t kStateLockWaitMs = 60000;
// With the 60 s wait, a run polls the state-file lock up to 600 times.
constexpr int64_t kLockPollMs = 100;

}  // namespace

// The main window's part for the controller: no widgets; messages are kept to be told at the end,
// and every question is answered no (nobody is there to answer it, and each one asks whether to go
// on with something doubtful).
class AmpSession::View final : public NullMainView {
 public:
  // Records the button state; Connect treats anything but Connected as a failed connect.
  void SetConnectButton(ConnectButton state) override { button = state; }
  void ShowMessage(const MessageRequest& message) override { messages.push_back(message); }
  // The question is kept with the messages, so a refusal can be the text last_text reports.
  bool AskQuestion(const MessageRequest& question) override {
    messages.push_back(question);
    return false;
  }

  // Whether a message with this key was shown at any time during the run; PushIncompleteOr uses it
  // after a push.
  bool said(std::string_view key) const {
    for (const auto& m : messages) {
      if (m.key == key) return true;
    }
    return false;
  }
  // The message that explains a failure best: the last one shown.
  std::string last_text() const { return messages.empty() ? std::string() : MessageText(messages.back()); }

  ConnectButton button = ConnectButton::Disconnected;
  std::vector<MessageRequest> messages;
};

namespace {

// The settings groups of the window's messages, in the words of its English texts.
std::string GroupText(const std::string& key) {
  // Looked up linearly by message item key; the order has no effect on the result.
  static constexpr std::pair<std::string_view, std::string_view> kGroups[] = {
      {"read_source", "input source"},
      {"read_main_volume", "main volume and mute"},
      {"read_system", "system settings"},
      {"read_scenes", "stored scenes and their names"},
      {"read_delays", "output delays"},
      {"read_roles", "output roles"},
      {"read_output_switches", "output mutes, solos and phases"},
      {"read_links", "output link and lock"},
      {"read_crossovers", "crossover filters"},
      {"read_eq", "output equalisers"},
      {"read_trims", "output gains"},
      {"read_mixer", "input mixer"},
      {"read_bridges", "bridged outputs"},
  };
  for (const auto& [k, text] : kGroups) {
    if (k == key) return std::string(text);
  }
  // An unknown key is shown as the key itself.
  return key;
}

// The first group is preceded by a space and the rest by "; ". For example, {"read_eq",
// "read_trims"} gives " output equalisers; output gains", which follows "settings not read:".
std::string GroupList(const std::vector<std::string>& keys) {
  std::string text;
  for (const std::string& key : keys) text += (text.empty() ? " " : "; ") + GroupText(key);
  return text;
}

}  // namespace

// Turns a window message key into terminal text; any key without a text here is returned
// unchanged.
std::string MessageText(const MessageRequest& m) {
  if (m.key == "device_connect_fail") { return "no amplifier found (USB 0483:5750), or it did not answer"; }
  if (m.key == kNoPermissionKey) {
    return "an amplifier is connected but cannot be opened: no permission on its USB device "
           "(install the udev rule, see the README)";
  }
  if (m.key == "device_not_match") {
    // The model is the message's first argument, or 0 when it has none.
    return "the connected device is not an RM-2260QPRO (model " + std::to_string(m.args.empty() ? 0 : m.args[0]) + ")";
  }
  if (m.key == kSettingsNotReadKey) {
    return "the amplifier did not answer every request; settings not read:" + GroupList(m.items) +
           " (nothing was changed)";
  }
  if (m.key == "dsp_is_off") return "the amplifier's DSP is off";
  if (m.key == kPushIncompleteKey) return "the amplifier did not take the whole push; it holds part of it";
  if (m.key == "device_reboot") return "the amplifier restarts";
  if (m.key == "update_tips")
    return "the amplifier's firmware is older than this program's (use the window to upgrade)";
  return m.key;
}

// Protection is loaded only when the environment provides a settings store and it returns one.
// Every message from the load is printed, one per line.
AmpSession::AmpSession(CliEnvironment& env, SessionOptions options, std::ostream& err)
    : env_(env), options_(std::move(options)), err_(err), progress_(err, options_.quiet) {
  // The same driver protection as the window's; a damaged entry is said and falls back.
  if (const auto store = env_.settings ? env_.settings() : nullptr) {
    for (const std::string& message : manager_.Protection().Load(*store)) err_ << message << "\n";
  }
}

// stop_ is set first, for the read sequences that are given it. Controller and link are then
// released before the remaining members such as the view, manager and transport.
AmpSession::~AmpSession() {
  stop_ = true;
  controller_.reset();
  link_.reset();
}

// A virtual amplifier without a state file locks nothing. With a state file it locks that file's
// lock path, and the real amplifier locks the environment's lock file.
Status AmpSession::TakeLock() {
  if (options_.virtualAmp && options_.stateFile.empty()) return {};  // nothing outlives the run
  const bool stateFile = options_.virtualAmp;
  lock_ =
      std::make_unique<InstanceLock>(stateFile ? state_lock_path(options_.stateFile) : env_.lockFile, kCliProgramName);
  // Two runs on one state file take turns: the later one waits for the earlier to save, so
  // neither run's change is lost. The window and this client never talk to the amplifier at once.
  const int64_t patience = stateFile ? kStateLockWaitMs : 0;
  // A failure other than the lock being held ends the loop at once. The real amplifier has no
  // patience, so a held lock fails on the first try. A state file is polled every 100 ms for up to
  // 60 s.
  for (int64_t waited = 0; !lock_->acquire(); waited += kLockPollMs) {
    if (lock_->outcome() != LockOutcome::Held) return Status::Failed(kExitNoAmplifier, lock_->error());
    if (waited >= patience) {
      return Status::Failed(kExitNoAmplifier, stateFile ? "the state file " + options_.stateFile.string() + " is " +
                                                              lock_->error() + "; try again when it has finished"
                                                        : "the amplifier is " + lock_->error() + "; close it first");
    }
    // Printed once, on the first wait; only a state-file lock gets this far.
    if (waited == 0 && !options_.quiet) err_ << "waiting for the other run on " << options_.stateFile.string() << "\n";
    env_.clock.sleep_ms(kLockPollMs);
  }
  return {};
}

Status AmpSession::Connect() {
  if (Status locked = TakeLock(); !locked.ok()) return locked;
  if (options_.virtualAmp) {
    auto amp = std::make_unique<sim::VirtualAmplifier>(env_.clock, env_.virtualOptions);
    if (!options_.stateFile.empty()) {
      // The state file is loaded into the virtual device before anything connects; a load failure
      // exits with kExitFile.
      const sim::AmpStateIo loaded =
          amp->with_device([&](sim::AmpDevice& d) { return sim::LoadAmpStateFile(options_.stateFile, d); });
      if (!loaded.ok) return Status::Failed(kExitFile, loaded.error);
    }
    // The raw pointer is taken before transport_ takes ownership; it stays valid as long as
    // transport_.
    amp_ = amp.get();
    transport_ = std::move(amp);
  } else {
    transport_ = env_.hardware ? env_.hardware() : nullptr;
    if (!transport_) return Status::Failed(kExitNoAmplifier, "no USB transport");
  }
  counting_ = std::make_unique<CountingTransport>(*transport_, progress_);
  view_ = std::make_unique<View>();
  // No marker files beside a client: it never offers the forced upgrade they control.
  AmpStack stack = BuildAmpStack(*counting_, poster_, env_.clock, manager_, *view_, options_.verify,
                                 [](const char*) { return false; });
  recorder_ = std::move(stack.recorder);
  link_ = std::move(stack.link);
  controller_ = std::move(stack.controller);

  progress_.Begin("reading the amplifier");
  controller_->Connect(true);
  // Recorded right after the connect attempt; Finish saves the state file only when the link
  // opened, so a run that never opened it does not write that file.
  opened_ = link_->is_open();
  PumpUntilIdle();
  progress_.End();
  // Success needs both the Connected button and an open link. Otherwise the last message shown
  // explains the failure, with a fixed text when there was none.
  if (view_->button != ConnectButton::Connected || !link_->is_open()) {
    const std::string why = view_->last_text();
    return Status::Failed(kExitNoAmplifier, why.empty() ? "the amplifier did not connect" : why);
  }
  // Only what this run's command sends is read back.
  recorder_->Take();
  return {};
}

// Delivers posted messages on this thread. Not-taken reports are collected for FlushEdits instead
// of reaching the controller, and the scene's current-slot report goes to the manager. Any other
// message is dropped.
void AmpSession::Pump() {
  for (PostedMessage& m : poster_.take()) {
    if (m.target == WindowSlot::Main && m.id == WM_QUEUED_NOT_TAKEN) {
      // Told by the step that queued the edits, which names the settings and reads them back.
      if (const auto* lost = m.record<QueuedFailures>()) {
        notTaken_.insert(notTaken_.end(), lost->failures.begin(), lost->failures.end());
      }
    } else if (m.target == WindowSlot::Main) {
      controller_->HandleMessage(m);
    } else if (m.target == WindowSlot::Scene && m.id == WM_READ_SCENE_ID) {
      // Only the scene window's current-slot report is taken from that slot.
      manager_.Device().currentSceneId = static_cast<int32_t>(m.value());
    }
  }
}

// Whether the worker is running is sampled before pumping, so whatever its last step posted is
// still delivered. The loop ends only when the worker had stopped and the pump left the poster
// empty; otherwise it sleeps 5 ms and looks again.
void AmpSession::PumpUntilIdle() {
  // Every step of the controller's workers is bounded by the link's time-outs, so this ends.
  for (;;) {
    const bool idle = !controller_->WorkerRunning();
    Pump();
    if (idle && poster_.size() == 0) return;
    env_.clock.sleep_ms(5);
  }
}

// The two requests are queued on the link, and one pump then delivers what they posted, such as
// the current-slot report.
void AmpSession::ReadIdentity() {
  link_->Get_Flash_Version();
  link_->Get_Current_Scene();
  Pump();
}

// Lists devices by the amplifier's vendor and product id.
bool AmpSession::Present() { return !link_->transport().enumerate(AMP_VENDOR_ID, AMP_PRODUCT_ID).empty(); }

// The wait ends when the link is idle, or when the amplifier is no longer listed; presence is
// checked on every step of the wait.
Status AmpSession::FlushEdits(std::vector<QueuedFailure>* notTaken) {
  bool gone = false;
  const bool sent = WaitForIdleQueue(
      [&] {
        gone = !Present();
        return gone || link_->idle();
      },
      env_.clock, kResetQueueWaitSteps);
  if (gone) {
    // Closing ends the wait for the command in hand; what is left in the queue is reported unsent.
    link_->close(false);
    WaitForIdleQueue(*link_, env_.clock, kResetQueueWaitSteps);
  }
  Pump();
  // notTaken_ is emptied here, so the next flush reports only its own failures.
  std::vector<QueuedFailure> lost = std::exchange(notTaken_, {});
  // The checks run in order: unplugged, then not sent or closed, then commands not taken. A caller
  // who passes notTaken gets success with the failures handed over instead.
  if (gone)
    return Status::Failed(kExitNoAmplifier, "the amplifier was unplugged; the changes may not all have been taken");
  if (!sent || !link_->is_open()) return Status::Failed(kExitNoAmplifier, "the amplifier stopped answering");
  if (notTaken != nullptr) {
    *notTaken = std::move(lost);
  } else if (!lost.empty()) {
    return Status::Failed(kExitNoAmplifier,
                          "the amplifier did not take " + std::to_string(lost.size()) + " of the commands sent");
  }
  return {};
}

Status AmpSession::ReadLive() {
  progress_.Begin("reading the amplifier back");
  // Given stop_, which the destructor sets.
  const InitialReadResult r = PC_UI_Status_Init(*link_, stop_);
  Pump();
  progress_.End();
  if (r != InitialReadResult::Read) return Status::Failed(kExitNoAmplifier, "the amplifier could not be read back");
  return {};
}

// Lists each mismatch on its own line, indented two spaces under a heading with the count, and
// exits with kExitDiffers.
Status AmpSession::ReadBackStatus() const {
  const std::vector<SettingMismatch>& differ = controller_->LastMismatches();
  if (differ.empty()) return {};
  std::string text = MismatchHeading(differ.size()) + ":";
  for (const SettingMismatch& m : differ) text += "\n  " + MismatchLine(m);
  return Status::Failed(kExitDiffers, text);
}

Status AmpSession::VerifyEdits() {
  // With verify off, nothing is read back and the step succeeds.
  if (!options_.verify) return {};
  progress_.Begin("reading back");
  controller_->VerifyBulkChange();
  PumpUntilIdle();
  progress_.End();
  return ReadBackStatus();
}

Status AmpSession::ReadWhole() {
  progress_.Begin("reading the whole configuration");
  const RunResult r = ReadWholeConfiguration(*link_, stop_);
  Pump();
  progress_.End();
  if (r != RunResult::Done) return Status::Failed(kExitNoAmplifier, "the amplifier did not answer the whole read");
  return {};
}

// An incomplete push is reported in place of the read-back result, even when the read-back found
// no differences.
Status AmpSession::PushIncompleteOr(Status fallback) {
  if (view_->said(kPushIncompleteKey)) return Status::Failed(kExitNoAmplifier, MessageText({kPushIncompleteKey}));
  return fallback;
}

Status AmpSession::PushLive() {
  progress_.Begin("pushing the scene");
  controller_->StartCurSceneThread();
  PumpUntilIdle();
  progress_.End();
  return PushIncompleteOr(ReadBackStatus());
}

Status AmpSession::PushWhole() {
  progress_.Begin("pushing the whole configuration");
  controller_->StartWholeProfileThread();
  PumpUntilIdle();
  progress_.End();
  return PushIncompleteOr(ReadBackStatus());
}

Status AmpSession::LoadScene(int slot) {
  // The current slot is set before the load, so it changes even when the load fails.
  manager_.Device().currentSceneId = slot;
  progress_.Begin("loading scene " + std::to_string(slot));
  const RunResult r = LoadSceneSlotIntoLive(*link_, static_cast<uint8_t>(slot), stop_);
  Pump();
  progress_.End();
  // The curves are rebuilt whatever the load's result.
  manager_.UpdateAllChannelCurves();
  if (r != RunResult::Done) return Status::Failed(kExitNoAmplifier, "the amplifier did not load the scene");
  return {};
}

Status AmpSession::SaveScene(int slot, const std::string& nameBytes) {
  // The slot's previous name, or an empty one, is passed to the save sequence.
  const std::string previous = manager_.SceneName(slot).value_or("");
  const bool ok = SaveLiveIntoSceneSlot(*link_, static_cast<uint8_t>(slot), nameBytes, previous);
  Pump();
  if (!ok)
    return Status::Failed(kExitNoAmplifier,
                          "the amplifier did not save the scene; scene " + std::to_string(slot) + " is as it was");
  // The stored name ends at the first NUL; for example, "Hall\0\0\0" is kept as "Hall", and a name
  // without a NUL is kept whole.
  manager_.SetSceneName(slot, std::string_view(nameBytes).substr(0, nameBytes.find('\0')));
  manager_.Device().currentSceneId = slot;
  return {};
}

Status AmpSession::DeleteScene(int slot) {
  // The manager's slot name and current slot change only after the delete succeeded.
  const bool ok = DeleteSceneSlotOnDevice(*link_, static_cast<uint8_t>(slot));
  Pump();
  if (!ok)
    return Status::Failed(kExitNoAmplifier,
                          "the amplifier did not delete the scene; scene " + std::to_string(slot) + " is as it was");
  manager_.Device().currentSceneId = slot;
  manager_.SetSceneName(slot, "");
  return {};
}

Status AmpSession::Backup(std::filesystem::path& where) {
  // The whole configuration is read first, so the backup holds what the amplifier has now.
  if (Status read = ReadWhole(); !read.ok()) return read;
  const std::optional<std::filesystem::path> folder = env_.dataFolder ? env_.dataFolder() : std::nullopt;
  if (!folder) {
    return Status::Failed(kExitFile, "no folder for the backup (HOME is not set); use --no-backup to go on without");
  }
  const BackupResult backup = WriteBackup(WholeContentOf(manager_), *folder, env_.now);
  // where is set only after the write succeeded.
  if (!backup.result.ok()) return Status::Failed(kExitFile, "the backup could not be written: " + backup.result.detail);
  where = backup.path;
  return {};
}

Status AmpSession::Finish() {
  // finished_ makes a second call return success without doing anything.
  if (finished_) return {};
  finished_ = true;
  // Goodbye is said only on an open link, so a failed connect skips it.
  if (controller_ && link_ && link_->is_open()) {
    // Waits for nothing the amplifier does not answer; tells it the program leaves.
    controller_->Disconnect(true);
    Pump();
  }
  // The state is saved only for a virtual amplifier that opened and has a state file; a failed
  // save exits with kExitFile.
  if (amp_ && opened_ && !options_.stateFile.empty()) {
    const sim::AmpStateIo saved =
        amp_->with_device([&](sim::AmpDevice& d) { return sim::SaveAmpStateFile(d, options_.stateFile); });
    if (!saved.ok) return Status::Failed(kExitFile, saved.error);
  }
  return {};
}

}  // namespace rm::cli
