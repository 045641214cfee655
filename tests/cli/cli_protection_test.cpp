// The client under the driver protection: a change, a file or an EQ text that breaks a rule ends
// with exit 2 and the rule's sentence, and the virtual amplifier's state is what it was; a
// compliant change goes through; the rules come from the window's settings file.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "cli_rig.h"

namespace rm::cli::test {
namespace {

// The factory state's tweeter (output 5) at 12 dB/oct, so it starts within its rules.
void CompliantTweeter(CliRig& rig) {
  rig.ProtectionOff();
  ASSERT_EQ(rig.Amp({"set", "output.5.hp.slope", "2", "output.5.hp.freq", "3400"}).code, 0);
  rig.Settings("");
}

TEST(CliProtection, RefusesWhatBreaksARuleAndSendsNothing) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    const char* sentence;
  };
  const Case cases[] = {
      {"high-pass below the floor",
       {"set", "output.1.gain", "-3", "output.5.hp.freq", "120"},
       "output 5 is a tweeter: its high-pass stays at or above 1500 Hz"},
      {"high-pass off",
       {"set", "output.5.hp.slope", "0"},
       "output 5 is a tweeter: its high-pass stays at 12 dB/oct or steeper"},
      {"band boost",
       {"set", "output.2.band.3.gain", "8"},
       "output 2 is a full-range speaker: its EQ boosts by at most +6.0 dB (band 3)"},
      {"REW boost",
       {"eq", "import", "5", "boost.txt"},
       "output 5 is a tweeter: its EQ boosts by at most +6.0 dB (band 1)"},
      {"scene file", {"load", "low.spf"}, "output 5 is a tweeter: its high-pass stays at or above 1500 Hz"},
      // The step before the last set the tweeter to 80 Hz, with the protection off.
      {"undo", {"undo"}, "output 5 is a tweeter: its high-pass stays at or above 1500 Hz"},
      {"fitted EQ",
       {"eq", "fit", "5", "dip.txt", "--max-boost", "12", "--range", "4000:20000"},
       "output 5 is a tweeter: its EQ boosts by at most +6.0 dB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CliRig rig;
    CompliantTweeter(rig);
    {
      std::ofstream(rig.path("boost.txt")) << "Filter  1: ON  PK       Fc   2000 Hz  Gain  12.0 dB  Q  2.00\n";
      // A measurement with a 12 dB dip at 8 kHz: a fit allowed 12 dB fills it.
      std::ofstream dip(rig.path("dip.txt"));
      dip << "* Freq(Hz) SPL(dB) Phase(degrees)\n";
      for (int i = 0; i <= 480; ++i) {
        const double f = 20.0 * std::pow(1000.0, i / 480.0);
        const double octaves = std::log2(f / 8000.0);
        dip << f << " " << 75.0 - 12.0 * std::exp(-octaves * octaves / 0.08) << " 0\n";
      }
      // A scene file of these settings with the tweeter's high-pass at 80 Hz.
      rig.ProtectionOff();
      ASSERT_EQ(rig.Amp({"set", "output.5.hp.freq", "80"}).code, 0);
      ASSERT_EQ(rig.Amp({"dump", rig.path("low.spf").string()}).code, 0);
      ASSERT_EQ(rig.Amp({"set", "output.5.hp.freq", "3400"}).code, 0);
      rig.Settings("");
    }
    const std::string before = rig.StateText();
    std::vector<std::string> args = c.args;
    for (std::string& a : args) {
      if (a == "boost.txt" || a == "low.spf" || a == "dip.txt") a = rig.path(a).string();
    }
    const CliResult r = rig.Amp(args);
    EXPECT_EQ(r.code, 2) << r.err;
    EXPECT_NE(r.err.find(c.sentence), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("nothing was sent"), std::string::npos) << r.err;
    EXPECT_EQ(rig.StateText(), before);

    // Off in the settings file, the same command goes through.
    rig.Settings("protect_on=0\n");
    const CliResult off = rig.Amp(args);
    EXPECT_EQ(off.code, 0) << off.err;
    EXPECT_NE(rig.StateText(), before);
  }
}

TEST(CliProtection, CompliantChangesPassAndOwnRulesAreRead) {
  CliRig rig;
  CompliantTweeter(rig);
  ASSERT_EQ(rig.Amp({"set", "output.5.hp.freq", "1500", "output.2.band.3.gain", "6"}).code, 0);
  EXPECT_EQ(rig.Amp({"get", "output.5.hp.freq"}).out, "1500\n");
  // Output 2's own rules in the window's file: a gain cap of -10 dB, the rest off.
  rig.Settings("protect_ch1_own=1\nprotect_ch1_off=3\nprotect_ch1_gain_cap=-100\n");
  const CliResult capped = rig.Amp({"set", "output.2.gain", "-6"});
  EXPECT_EQ(capped.code, 2);
  EXPECT_NE(capped.err.find("output 2 is a full-range speaker: its gain stays at or below -10.0 dB"), std::string::npos)
      << capped.err;
  EXPECT_EQ(rig.Amp({"set", "output.2.band.3.gain", "11"}).code, 0);
  // A damaged entry is said, and the output keeps its role's rules.
  rig.Settings("protect_ch1_own=1\nprotect_ch1_off=3\nprotect_ch1_gain_cap=oops\n");
  const CliResult damaged = rig.Amp({"set", "output.2.band.3.gain", "11"});
  EXPECT_EQ(damaged.code, 2);
  EXPECT_NE(damaged.err.find("The protection rules of output 2 in the settings file are damaged"), std::string::npos)
      << damaged.err;
}

}  // namespace
}  // namespace rm::cli::test
