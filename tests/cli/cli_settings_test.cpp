// The setting table through `set` and `get` on the virtual amplifier: every kind of setting goes
// through the window's operation to the amplifier and is read back from it in a later run (the
// amplifier's state kept in its file in between); bad names and values are refused before anything
// is sent.
#include <cjson/cJSON.h>

#include "cli/setting_table.h"
#include "cli_rig.h"
#include "link/dsp_subcommands.h"
#include "model/profile/device_state.h"
#include "model/profile/scene_profile.h"
#include "sim/amp_profile.h"

namespace rm::cli::test {
namespace {

struct SetCase {
  std::vector<std::string> set;                             // NAME VALUE ...
  std::vector<std::pair<std::string, std::string>> expect;  // read back by a later run
};

TEST(CliSettings, EachKindOfSettingReachesTheAmplifierAndReadsBack) {
  const SetCase cases[] = {
      {{"output.3.gain", "-6"}, {{"output.3.gain", "-6.0"}}},
      {{"output.2.mute", "on"}, {{"output.2.mute", "on"}}},
      {{"output.5.phase", "reverse"}, {{"output.5.phase", "reverse"}}},
      {{"output.6.solo", "on"}, {{"output.6.solo", "on"}}},
      {{"output.1.delay.ms", "2.5"}, {{"output.1.delay.ms", "2.500"}}},
      {{"output.7.delay.cm", "100"}, {{"output.7.delay.cm", "100"}}},
      {{"output.8.delay.in", "40"}, {{"output.8.delay.in", "40"}}},
      {{"output.4.role", "subwoof_left"}, {{"output.4.role", "subwoof_left"}}},
      {{"output.4.hp.freq", "80", "output.4.hp.slope", "4", "output.4.hp.type", "1"},
       {{"output.4.hp.freq", "80"}, {"output.4.hp.slope", "4"}, {"output.4.hp.type", "1"}}},
      {{"output.9.lp.freq", "5000", "output.9.lp.slope", "2", "output.9.lp.type", "0"},
       {{"output.9.lp.freq", "5000"}, {"output.9.lp.slope", "2"}, {"output.9.lp.type", "0"}}},
      {{"output.1.band.3.freq", "250", "output.1.band.3.q", "2.5", "output.1.band.3.gain", "-4.5"},
       {{"output.1.band.3.freq", "250"}, {"output.1.band.3.q", "2.50"}, {"output.1.band.3.gain", "-4.5"}}},
      {{"output.10.band.11.gain", "6"}, {{"output.10.band.11.gain", "6.0"}}},
      {{"output.2.band.4.type", "1"}, {{"output.2.band.4.type", "1"}}},
      // The band command has no enable field: the amplifier holds a disabled band flat.
      {{"output.1.band.5.gain", "3", "output.1.band.5.enable", "off"}, {{"output.1.band.5.gain", "0.0"}}},
      {{"output.2.bypass", "on"}, {{"output.2.bypass", "on"}}},
      {{"source", "low"}, {{"source", "low"}}},
      {{"output.1.input.2", "on"}, {{"output.1.input.2", "on"}}},
      {{"main.volume", "20"}, {{"main.volume", "20"}}},
      {{"main.mute", "on"}, {{"main.mute", "on"}}},
      {{"acc", "12"}, {{"acc", "12"}}},
      {{"amp", "off"}, {{"amp", "off"}}},
      {{"remote.1", "on", "remote.2", "on"}, {{"remote.1", "on"}, {"remote.2", "on"}}},
      {{"impedance", "2ohm"}, {{"impedance", "2ohm"}}},
      {{"noise_gate", "on"}, {{"noise_gate", "on"}}},
  };
  for (const SetCase& c : cases) {
    SCOPED_TRACE(c.set.front());
    CliRig rig;
    std::vector<std::string> args = {"set"};
    args.insert(args.end(), c.set.begin(), c.set.end());
    const CliResult set = rig.Amp(args);
    ASSERT_EQ(set.code, 0) << set.err;
    for (const auto& [name, value] : c.expect) {
      const CliResult get = rig.Amp({"get", name});
      EXPECT_EQ(get.code, 0) << get.err;
      EXPECT_EQ(get.out, value + "\n") << name;
    }
  }
}

TEST(CliSettings, AGainReachesTheAmplifierAsItsTrimByte) {
  CliRig rig;
  ASSERT_EQ(rig.Amp({"set", "output.3.gain", "-12"}).code, 0);
  sim::AmpDevice device{sim::AmpOptions{}};
  ASSERT_TRUE(sim::LoadAmpStateFile(rig.state(), device).ok);
  const sim::ChannelFamily* trims = sim::find_channel_family(DSP_TRIM_CH);
  ASSERT_NE(trims, nullptr);
  // Trims are sent as attenuations: 12 dB below 0 on output 3 (index 2), the others untouched.
  EXPECT_EQ(*device.live().entry(*trims, 0, 2), 12);
  EXPECT_EQ(*device.live().entry(*trims, 0, 1), 0);
}

// A value off the amplifier's grid is held rounded, and the client says so, in text and in JSON; a
// value on the grid is held as given without a word.
TEST(CliSettings, AValueOffTheAmplifiersGridIsRoundedAndSaid) {
  struct Case {
    const char* name;
    const char* value;
    const char* said;  // "" when nothing is rounded
    const char* read;
  };
  const Case cases[] = {
      {"output.3.gain", "-3.5", "output.3.gain -3.5 \u2192 -3.0 (whole dB)\n", "-3.0"},
      {"output.1.band.2.q", "2.79", "output.1.band.2.q 2.79 \u2192 2.80 (tenths)\n", "2.80"},
      {"output.1.band.2.gain", "-16.24", "output.1.band.2.gain -16.24 \u2192 -16.2 (tenths of a dB)\n", "-16.2"},
      {"output.1.delay.ms", "2.0413", "output.1.delay.ms 2.0413 \u2192 2.041 (whole \u00b5s)\n", "2.041"},
      {"main.volume", "29", "main.volume 29 \u2192 28 (the positions the amplifier tells apart)\n", "28"},
      {"output.1.band.2.gain", "-16.2", "", "-16.2"},
      {"output.3.gain", "-3", "", "-3.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.value);
    CliRig rig;
    const CliResult set = rig.Amp({"set", c.name, c.value});
    ASSERT_EQ(set.code, 0) << set.err;
    EXPECT_EQ(set.out, std::string(c.said) + c.name + " = " + c.read + "\n");
    const CliResult get = rig.Amp({"get", c.name});
    EXPECT_EQ(get.out, std::string(c.read) + "\n");
    const CliResult json = rig.Amp({"--json", "set", c.name, c.value});
    ASSERT_EQ(json.code, 0) << json.err;
    EXPECT_EQ(json.out.find("\"rounded\"") != std::string::npos, c.said[0] != '\0') << json.out;
  }
}

TEST(CliSettings, BadNamesAndValuesAreRefusedAndNothingIsSent) {
  const std::vector<std::vector<std::string>> cases = {
      {"set", "output.11.gain", "-3"},        // no output 11
      {"set", "output.0.gain", "-3"},         // outputs count from 1
      {"set", "output.5.band.12.gain", "1"},  // outputs 5-10 have 11 bands
      {"set", "output.1.band.22.gain", "1"},  // outputs 1-4 have 21
      {"set", "output.1.volume", "-3"},       // no such field
      {"set", "output.1.gain", "3"},          // above 0 dB
      {"set", "output.1.gain", "-60.5"},      // below -60 dB
      {"set", "output.1.gain", "loud"},
      {"set", "output.1.gain", "nan"},
      {"set", "output.1.delay.ms", "15.5"},
      {"set", "output.1.delay.cm", "10.5"},  // whole centimetres only
      {"set", "output.1.hp.slope", "9"},
      {"set", "output.1.band.1.q", "0.4"},
      {"set", "output.1.band.1.gain", "12.5"},
      {"set", "output.1.role", "21"},  // a role the menu does not offer
      {"set", "output.1.mute", "maybe"},
      {"set", "source", "radio"},
      {"set", "acc", "31"},
      {"set", "output.1.gain"},                              // a name without its value
      {"set", "output.1.gain", "-3", "output.2.gain", "9"},  // one bad pair spoils the others
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(args[1] + (args.size() > 2 ? " " + args[2] : ""));
    CliRig rig;
    const CliResult r = rig.Amp(args);
    EXPECT_EQ(r.code, 2);
    EXPECT_FALSE(r.err.empty());
    // The amplifier was not even opened: its state file was never written.
    EXPECT_FALSE(std::filesystem::exists(rig.state()));
  }
}

TEST(CliSettings, AnInputTheCurrentSourceLacksIsRefusedWithTheAmplifierUntouched) {
  CliRig rig;
  ASSERT_EQ(rig.Amp({"set", "source", "opt"}).code, 0);  // two inputs
  const std::string before = rig.StateText();
  const CliResult r = rig.Amp({"set", "output.1.gain", "-3", "output.1.input.5", "on"});
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("2 inputs"), std::string::npos) << r.err;
  EXPECT_EQ(rig.StateText(), before);
}

TEST(CliSettings, TheTableNamesEverySettingItListsAndHelpPrintsIt) {
  SceneProfile profile;
  DeviceState device;
  for (const auto& [name, value] : ProfileSettings(profile, &device)) {
    const std::optional<SettingName> found = FindSetting(name);
    ASSERT_TRUE(found.has_value()) << name;
    std::string error;
    EXPECT_TRUE(ParseSettingValue(*found->row, value, &error).has_value()) << name << " = " << value << ": " << error;
  }
  CliRig rig;
  const CliResult help = rig.Run({"help", "set"});
  EXPECT_EQ(help.code, 0);
  for (const SettingRow& row : SettingTable()) {
    EXPECT_NE(help.out.find(std::string(row.pattern)), std::string::npos) << row.pattern;
    EXPECT_NE(help.out.find(std::string(row.op)), std::string::npos) << row.op;
  }
}

TEST(CliSettings, JsonGivesOneDocumentWithTypedValues) {
  CliRig rig;
  ASSERT_EQ(rig.Amp({"set", "output.3.gain", "-6", "output.2.mute", "on"}).code, 0);
  const CliResult r = rig.Amp({"--json", "get"});
  ASSERT_EQ(r.code, 0);
  cJSON* doc = cJSON_Parse(r.out.c_str());
  ASSERT_NE(doc, nullptr) << r.out.substr(0, 200);
  const cJSON* settings = cJSON_GetObjectItemCaseSensitive(doc, "settings");
  EXPECT_DOUBLE_EQ(cJSON_GetNumberValue(cJSON_GetObjectItemCaseSensitive(settings, "output.3.gain")), -6.0);
  EXPECT_TRUE(cJSON_IsTrue(cJSON_GetObjectItemCaseSensitive(settings, "output.2.mute")));
  EXPECT_STREQ(cJSON_GetStringValue(cJSON_GetObjectItemCaseSensitive(settings, "output.1.phase")), "normal");
  EXPECT_TRUE(cJSON_IsTrue(cJSON_GetObjectItemCaseSensitive(doc, "ok")));
  cJSON_Delete(doc);
}

}  // namespace
}  // namespace rm::cli::test
