#pragma once
// What a run of the command-line client is given from outside: the clock every wait uses, the
// real amplifier's transport, the virtual amplifier's timing, the lock file, where backups go and
// the time they are named by. The program passes the real ones; tests pass a ManualClock, fast
// virtual amplifiers, temporary folders and a fixed time.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/clock.h"
#include "base/config_store.h"
#include "link/transport.h"
#include "preset/backup.h"
#include "sim/amp_options.h"

namespace rm::cli {

// Exit codes of every command.
enum ExitCode : int {
  kExitDone = 0,
  kExitNoAmplifier = 1,  // missing, not answering, held by another program, or refused the change
  kExitUsage = 2,        // bad command, setting name or value
  kExitFile = 3,         // a file cannot be read, written or is not what it should be
  kExitDiffers = 4,      // read back after the change, the amplifier holds other values than were sent
};

struct CliEnvironment {
  explicit CliEnvironment(Clock& clock_ = steady_clock()) : clock(clock_) {}

  Clock& clock;
  // The real amplifier (hidapi).
  std::function<std::unique_ptr<HidTransport>()> hardware;
  sim::AmpOptions virtualOptions;
  std::filesystem::path lockFile;
  // Where backups go (the user data folder); none when the environment names no home.
  std::function<std::optional<std::filesystem::path>()> dataFolder;
  LocalTimeSource now = SystemLocalTime;
  // The window's settings, for the driver protection; none: every output keeps its role's rules.
  std::function<std::unique_ptr<ConfigStore>()> settings;
  // The client's own executable, and the hand-over of this process to another program (its path
  // first in the arguments; returns only on failure, with the reason). `serve` uses them.
  std::function<std::filesystem::path()> selfPath;
  std::function<std::string(const std::vector<std::string>& args)> replaceProcess;
};

// The environment of the installed program.
CliEnvironment InstalledEnvironment();

}  // namespace rm::cli
