// The client reads back what load, set and eq import sent: an amplifier that holds something else
// ends the run with exit code 4 and the settings named; --no-verify skips the read.
#include <gtest/gtest.h>

#include <fstream>

#include "cli_rig.h"
#include "link/command_table.h"
#include "link/forwarding_transport.h"
#include "link/link_core.h"

namespace rm::cli::test {
namespace {

// The virtual amplifier, with one fault no encoder can cause: once bands were sent, output 3's
// band 5 gain changes by a whole dB before the first band request reads it back.
struct AmpHolder {
  std::unique_ptr<sim::VirtualAmplifier> amp;
};
class DriftingAmp final : private AmpHolder, public ForwardingTransport {
 public:
  DriftingAmp(Clock& clock, const sim::AmpOptions& options)
      : AmpHolder{std::make_unique<sim::VirtualAmplifier>(clock, options)}, ForwardingTransport(*amp) {}
  int write(const uint8_t* data, size_t length) override {
    const CommandRow& set = command_row(CommandId::EQ_Ctrl);
    const CommandRow& get = command_row(CommandId::Get_EQ);
    if (length > 6 && data[4] == set.cls && data[5] == set.subcmd && data[6] == set.optype) bands_sent_ = true;
    if (length > 6 && bands_sent_ && !drifted_ && data[4] == get.cls && data[5] == get.subcmd &&
        data[6] == get.optype) {
      drifted_ = true;
      amp->with_device([](sim::AmpDevice& d) { d.live().eq_band(2, 4)[4] += 1; });
    }
    return ForwardingTransport::write(data, length);
  }

 private:
  bool bands_sent_ = false;
  bool drifted_ = false;
};

TEST(CliReadBack, AnAmplifierHoldingOtherValuesEndsTheRunWithCodeFour) {
  CliRig rig;
  // The virtual amplifier's factory tweeter breaks the default driver protection; its own tests cover it.
  rig.ProtectionOff();
  // A scene file and REW text to send, made on the plain virtual amplifier.
  const std::string scene = rig.path("scene.spf").string();
  ASSERT_EQ(rig.Amp({"set", "output.3.band.5.gain", "-6"}).code, 0);
  ASSERT_EQ(rig.Amp({"dump", scene}).code, 0);
  const std::string rew = rig.path("eq.txt").string();
  ASSERT_EQ(rig.Amp({"eq", "export", "3", rew}).code, 0);

  rig.env().hardware = [&rig] {
    sim::AmpOptions options = rig.env().virtualOptions;
    return std::unique_ptr<HidTransport>(std::make_unique<DriftingAmp>(rig.clock(), options));
  };
  const struct {
    const char* name;
    std::vector<std::string> args;
  } cases[] = {
      {"set", {"set", "output.3.band.5.gain", "-6"}},
      {"eq import", {"eq", "import", "3", rew}},
      {"load", {"load", scene}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), "--quiet");
    const CliResult drifted = rig.Run(args);
    EXPECT_EQ(drifted.code, kExitDiffers) << drifted.err;
    EXPECT_NE(drifted.err.find("rm2260-cli: 1 setting differs on the amplifier:\n"
                               "  output 3 band 5 gain: sent -6.0 dB, amplifier holds "),
              std::string::npos)
        << drifted.err;

    args.insert(args.begin(), "--no-verify");
    const CliResult unverified = rig.Run(args);
    EXPECT_EQ(unverified.code, kExitDone) << unverified.err;
  }
}

TEST(CliReadBack, WhatTheAmplifierTookAsSentPassesTheReadBack) {
  CliRig rig;
  // The virtual amplifier's factory tweeter breaks the default driver protection; its own tests cover it.
  rig.ProtectionOff();
  const std::string scene = rig.path("scene.spf").string();
  ASSERT_EQ(rig.Amp({"set", "output.2.gain", "-6", "output.4.band.2.gain", "3.5", "output.1.delay.ms", "1.25"}).code,
            0);
  ASSERT_EQ(rig.Amp({"dump", scene}).code, 0);
  ASSERT_EQ(rig.Amp({"set", "output.2.gain", "-20"}).code, 0);
  const CliResult loaded = rig.Amp({"load", scene});
  EXPECT_EQ(loaded.code, kExitDone) << loaded.err;
  EXPECT_EQ(rig.Amp({"get", "output.2.gain"}).out, "-6.0\n");
}

}  // namespace
}  // namespace rm::cli::test
