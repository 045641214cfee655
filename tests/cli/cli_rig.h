#pragma once
// Runs the command-line client in-process against fast virtual amplifiers: a ManualClock, no
// report delay, a temporary folder for state, preset and backup files, and a fixed time.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "preset/settings_file.h"
#include "cli/run_cli.h"
#include "sim/amp_state_file.h"
#include "sim/virtual_amplifier.h"
#include "support/log_capture.h"

namespace rm::cli::test {

struct CliResult {
  int code = -1;
  std::string out;
  std::string err;
};

class CliRig {
 public:
  CliRig() : dir_(rm::test::make_temp_dir()), env_(clock_) {
    env_.virtualOptions.report_delay_ms = 0;
    env_.lockFile = dir_ / "amp.lock";
    env_.dataFolder = [this] { return std::optional<std::filesystem::path>(dir_ / "data"); };
    env_.now = [] { return LocalDateTime{2026, 12, 13, 4, 30, 0}; };
    // Without an amplifier on the bus unless a test plugs one in.
    env_.hardware = [this] {
      sim::AmpOptions options = env_.virtualOptions;
      options.plugged = false;
      return std::unique_ptr<HidTransport>(std::make_unique<sim::VirtualAmplifier>(clock_, options));
    };
  }
  ~CliRig() { std::filesystem::remove_all(dir_); }

  CliResult Run(std::vector<std::string> args) {
    std::ostringstream out, err;
    CliResult r;
    r.code = RunCli(std::move(args), out, err, env_);
    r.out = out.str();
    r.err = err.str();
    return r;
  }
  // The same on the virtual amplifier whose state lives in state().
  CliResult Amp(std::vector<std::string> args) {
    args.insert(args.begin(), {"--virtual-amp", "--quiet", "--state", state().string()});
    return Run(std::move(args));
  }

  std::filesystem::path path(const std::string& name) const { return dir_ / name; }
  std::filesystem::path state() const { return dir_ / "amp.state"; }
  std::string StateText() const { return rm::test::read_file(state()); }

  // The window's settings file as the client reads it, from its lines under [config].
  void Settings(const std::string& configLines) {
    const std::string text = "[config]\n" + configLines;
    env_.settings = [text] {
      return std::unique_ptr<ConfigStore>(std::make_unique<SettingsFileStore>(SettingsFileStore::FromText(text)));
    };
  }
  // For cases about other things: the factory state's tweeter high-pass (6 dB/oct) would be refused.
  void ProtectionOff() { Settings("protect_on=0\n"); }

  ManualClock& clock() { return clock_; }
  CliEnvironment& env() { return env_; }

 private:
  std::filesystem::path dir_;
  ManualClock clock_;
  CliEnvironment env_;
};

}  // namespace rm::cli::test
