// undo, redo and history on the state-file virtual amplifier: each run that changes settings is a
// step of the amplifier's kept history, a later run undoes or redoes it by sending only what
// differs, and a history the amplifier no longer matches (or a damaged file) sends nothing.
#include <cjson/cJSON.h>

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

// "unsaved changes" in info, as --json's "unsaved": yes after a change, no once the tune is saved
// to a scene or to a file or loaded from one; unknown where no history is kept.
TEST(CliHistory, InfoMarksChangesNotSavedToASceneOrAFile) {
  CliRig rig;
  rig.ProtectionOff();  // the file loaded holds the factory tweeter filter, which is not the point here
  // What info says; with `json`, what --json says too, which must agree.
  const auto unsaved = [&](bool json) -> std::string {
    const CliResult text = rig.Amp({"info"});
    EXPECT_EQ(text.code, 0) << text.err;
    const size_t at = text.out.find("unsaved changes: ");
    const std::string said =
        at == std::string::npos ? "?" : text.out.substr(at + 17, text.out.find('\n', at) - at - 17);
    if (json) {
      const CliResult doc_text = rig.Amp({"--json", "info"});
      cJSON* doc = cJSON_Parse(doc_text.out.c_str());
      const cJSON* flag = cJSON_GetObjectItemCaseSensitive(doc, "unsaved");
      EXPECT_TRUE(cJSON_IsBool(flag)) << doc_text.out;
      EXPECT_EQ(cJSON_IsTrue(flag), said == "yes") << doc_text.out;
      cJSON_Delete(doc);
    }
    return said;
  };
  const std::string scene = rig.path("tune.spf").string();
  const std::string whole = rig.path("all.wpf").string();
  struct Step {
    std::vector<std::string> args;
    const char* unsaved;
    bool json;
  };
  // Each client run stands alone, as a window run would between them.
  const Step steps[] = {
      {{}, "no", false},  // nothing changed since the amplifier was first read
      {{"set", "output.3.gain", "-6"}, "yes", true},
      {{"scene", "save", "2", "Road"}, "no", true},
      {{"set", "output.3.gain", "-9"}, "yes", false},
      {{"undo"}, "no", false},  // back to the tune saved
      {{"redo"}, "yes", false},
      {{"dump", scene}, "no", false},
      {{"dump", whole}, "no", false},
      {{"set", "output.1.mute", "on"}, "yes", false},
      {{"--no-backup", "load", scene}, "no", false},
      {{"set", "output.2.mute", "on"}, "yes", false},
      {{"--no-backup", "load", whole}, "no", false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.args.empty() ? std::string("start") : step.args.back());
    if (!step.args.empty()) {
      const CliResult r = rig.Amp(step.args);
      ASSERT_EQ(r.code, 0) << r.err;
    }
    EXPECT_EQ(unsaved(step.json), step.unsaved);
  }
  // Without a state file nothing outlives the run: what was saved is not known.
  const CliResult r = rig.Run({"--virtual-amp", "--quiet", "--json", "info"});
  cJSON* doc = cJSON_Parse(r.out.c_str());
  EXPECT_TRUE(cJSON_IsNull(cJSON_GetObjectItemCaseSensitive(doc, "unsaved"))) << r.out;
  cJSON_Delete(doc);
}

}  // namespace
}  // namespace rm::cli::test
