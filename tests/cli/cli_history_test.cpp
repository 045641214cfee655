// undo, redo and history on the state-file virtual amplifier: each run that changes settings is a
// step of the amplifier's kept history, a later run undoes or redoes it by sending only what
// differs, and a history the amplifier no longer matches (or a damaged file) sends nothing.
#include <fstream>

#include "cli_rig.h"
#include "preset/history_file.h"

namespace rm::cli::test {
namespace {

std::string Get(CliRig& rig, const std::string& name) {
  const CliResult r = rig.Amp({"get", name});
  EXPECT_EQ(r.code, 0) << r.err;
  return r.out;
}

TEST(CliHistory, UndoAndRedoAcrossRunsRestoreTheAmplifier) {
  CliRig rig;
  ASSERT_EQ(rig.Amp({"set", "output.3.gain", "-6"}).code, 0);
  ASSERT_EQ(rig.Amp({"set", "output.1.band.3.gain", "-4.5", "output.2.mute", "on"}).code, 0);

  CliResult r = rig.Amp({"history"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out,
            "  1. output 3 gain 0.0 → -6.0 dB\n"
            "* 2. set: 2 settings\n"
            "2 of 2 steps applied\n");

  r = rig.Amp({"undo"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "undone: set: 2 settings\n2 commands sent\n");
  EXPECT_EQ(Get(rig, "output.1.band.3.gain"), "0.0\n");
  EXPECT_EQ(Get(rig, "output.2.mute"), "off\n");
  EXPECT_EQ(Get(rig, "output.3.gain"), "-6.0\n");

  r = rig.Amp({"undo", "2"});
  EXPECT_EQ(r.code, kExitUsage);
  EXPECT_NE(r.err.find("1 step to undo, not 2; nothing was sent"), std::string::npos) << r.err;
  EXPECT_EQ(Get(rig, "output.3.gain"), "-6.0\n");

  r = rig.Amp({"redo"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(Get(rig, "output.1.band.3.gain"), "-4.5\n");
  r = rig.Amp({"undo", "2"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "undone: set: 2 settings\nundone: output 3 gain 0.0 → -6.0 dB\n3 commands sent\n");
  EXPECT_EQ(Get(rig, "output.3.gain"), "0.0\n");
  EXPECT_EQ(Get(rig, "output.1.band.3.gain"), "0.0\n");
  EXPECT_EQ(rig.Amp({"history"}).out,
            "  1. output 3 gain 0.0 → -6.0 dB  (undone)\n"
            "  2. set: 2 settings  (undone)\n"
            "0 of 2 steps applied\n");
}

TEST(CliHistory, HistoryTheAmplifierNoLongerMatchesSendsNothing) {
  struct Case {
    const char* name;
    bool another_program_changed_the_gain;
    bool damage_the_file;
    const char* said;
  };
  const Case cases[] = {
      {"another program changed the amplifier", true, false, "output 3 gain -6.0 → -3.0 dB"},
      {"damaged history file", false, true, "damaged"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CliRig rig;
    ASSERT_EQ(rig.Amp({"set", "output.3.gain", "-6"}).code, 0);
    const std::filesystem::path file = HistoryFilePath(*rig.env().dataFolder(), HistoryKeyForStateFile(rig.state()));
    ASSERT_TRUE(std::filesystem::exists(file));
    if (c.another_program_changed_the_gain) {
      // A run whose history goes elsewhere stands for a program that keeps none.
      const auto kept = rig.env().dataFolder;
      rig.env().dataFolder = [&] { return std::optional<std::filesystem::path>(rig.path("elsewhere")); };
      ASSERT_EQ(rig.Amp({"set", "output.3.gain", "-3"}).code, 0);
      rig.env().dataFolder = kept;
    }
    if (c.damage_the_file) std::ofstream(file, std::ios::trunc) << "{\"format\":";
    const std::string state = rig.StateText();
    const CliResult r = rig.Amp({"undo"});
    EXPECT_EQ(r.code, kExitDiffers);
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    EXPECT_EQ(rig.StateText(), state);
    EXPECT_EQ(rig.Amp({"history"}).out, "no steps\n");
  }
}

}  // namespace
}  // namespace rm::cli::test
