// The client against an amplifier that misbehaves (the virtual amplifier's fault plan): a change it
// refuses, never answers, answers with another op type, or is unplugged at; scene commands it
// refuses. Each case checks the exit code, what the client says and prints, and what the amplifier
// holds afterwards: no run may report a change the amplifier does not hold.
#include <cjson/cJSON.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>

#include "cli_rig.h"
#include "link/dsp_subcommands.h"
#include "link/forwarding_transport.h"
#include "link/link_core.h"
#include "sim/amp_profile.h"

namespace rm::cli::test {
namespace {

constexpr uint8_t kSaveScene = 0x08;
constexpr uint8_t kReadScene = 0x09;
constexpr uint8_t kDeleteScene = 0x0A;

// One amplifier for every run of a test, reached as the hardware, so a fault can be switched on
// for one run and the amplifier's own state looked at after it.
class FaultRig : public CliRig {
 public:
  FaultRig() : amp_(clock(), Options(env().virtualOptions)) {
    env().hardware = [this] { return std::unique_ptr<HidTransport>(std::make_unique<ForwardingTransport>(amp_)); };
  }
  sim::VirtualAmplifier& amp() { return amp_; }
  CliResult With(const sim::FaultPlan& plan, std::vector<std::string> args) {
    amp_.set_faults(plan);
    CliResult r = Run(std::move(args));
    amp_.set_faults({});
    return r;
  }
  // The bytes the amplifier holds for output c's gain (its trim entry in the live settings).
  std::vector<uint8_t> Trim(int c) {
    const sim::ChannelFamily* family = sim::find_channel_family(DSP_TRIM_CH);
    return amp_.with_device([&](sim::AmpDevice& d) {
      const uint8_t* e = d.live().entry(*family, 0, c);
      return std::vector<uint8_t>(e, e + family->width);
    });
  }
  std::string Name(int slot) {
    return amp_.with_device([&](sim::AmpDevice& d) {
      const auto& n = d.name(slot);
      return std::string(n.begin(), std::find(n.begin(), n.end(), 0));
    });
  }
  // Commands a run that changes nothing sends: its connect and its goodbye.
  int ConnectCommands() {
    const size_t before = amp_.commands_received();
    EXPECT_EQ(Run({"get", "output.1.gain"}).code, 0);
    return static_cast<int>(amp_.commands_received() - before);
  }

 private:
  static sim::AmpOptions Options(sim::AmpOptions o) {
    o.plugged = true;
    return o;
  }
  sim::VirtualAmplifier amp_;
};

// The fault on the next `count` commands of class cls and subcommand sub (a setter and the request
// that reads it back share them, so one hit leaves the read-back alone).
sim::FaultPlan On(std::optional<sim::CommandMatch> sim::FaultPlan::*fault, uint8_t cls, uint8_t sub, int count = 1) {
  sim::FaultPlan plan;
  plan.*fault = sim::CommandMatch{cls, sub, 0, count};
  return plan;
}

// The same on the first setter of output gains after the connect, whose read asks for them once.
sim::FaultPlan OnTrimSetter(std::optional<sim::CommandMatch> sim::FaultPlan::*fault) {
  sim::FaultPlan plan;
  plan.*fault = sim::CommandMatch{CMD_DSP, DSP_TRIM_CH, 1, 1};
  return plan;
}

// The longest single wait for a report the link logged ("ReadHIDData done timeend-timestart = N").
int64_t LongestWaitMs(const std::string& log) {
  static const std::string kMark = "timeend-timestart = ";
  int64_t longest = 0;
  for (size_t at = log.find(kMark); at != std::string::npos; at = log.find(kMark, at + 1)) {
    longest = std::max<int64_t>(longest, std::strtoll(log.c_str() + at + kMark.size(), nullptr, 10));
  }
  return longest;
}

TEST(CliFaults, AChangeIsReportedDoneOnlyWhenTheAmplifierTookIt) {
  struct Case {
    const char* name;
    std::function<sim::FaultPlan(FaultRig&)> plan;
    int code;
    const char* says;  // on stderr
    bool amplifierTookIt;
  };
  const Case cases[] = {
      {"refused NOT_READY", [](FaultRig&) { return OnTrimSetter(&sim::FaultPlan::not_ready); }, 1,
       "did not take output.3.gain (refused: not ready)", false},
      {"applied but never answered", [](FaultRig&) { return OnTrimSetter(&sim::FaultPlan::drop_reply); }, 1,
       "did not take output.3.gain (no answer)", true},
      {"answered with another op type", [](FaultRig&) { return OnTrimSetter(&sim::FaultPlan::wrong_op_type); }, 0, "",
       true},
      {"unplugged at the change",
       [](FaultRig& rig) {
         sim::FaultPlan plan;
         // A run's commands are its connect's and its goodbye; the change takes the goodbye's place.
         plan.unplug_after_commands = rig.ConnectCommands();
         return plan;
       },
       1, "unplugged", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FaultRig rig;
    const std::vector<uint8_t> before = rig.Trim(2);
    const CliResult clean = rig.Run({"get", "output.3.gain"});
    ASSERT_EQ(clean.code, 0);
    const sim::FaultPlan plan = c.plan(rig);
    rm::test::LogCapture log;
    const CliResult r = rig.With(plan, {"set", "output.3.gain", "-6"});
    EXPECT_EQ(r.code, c.code) << r.err;
    if (*c.says) { EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err; }
    EXPECT_EQ(rig.Trim(2) != before, c.amplifierTookIt);
    if (c.code == 0) { EXPECT_EQ(r.out, "output.3.gain = -6.0\n"); }
    // A value printed is one read back from the amplifier, never the edit the model holds.
    if (c.code != 0 && !r.out.empty()) {
      EXPECT_EQ(r.out, c.amplifierTookIt ? std::string("output.3.gain = -6.0\n") : "output.3.gain = " + clean.out);
    }
    // No wait runs its full reply time-out for a reply that came with another op type, and an
    // unplug ends the wait in hand at once. Read from the link's own account of each wait: the
    // run's whole time on the test clock also counts the slices other threads' polls add to it
    // while a slow machine keeps the amplifier's thread waiting.
    if (c.amplifierTookIt == (c.code == 0) || std::string(c.name).starts_with("unplugged")) {
      EXPECT_LT(LongestWaitMs(log.text()), READ_TIMEOUT_DEFAULT);
    } else if (c.amplifierTookIt) {
      EXPECT_GE(LongestWaitMs(log.text()), READ_TIMEOUT_DEFAULT) << "a reply never sent is waited for in full";
    }
  }
}

TEST(CliFaults, JsonOfARefusedChangeIsNotOkAndCarriesTheAmplifiersValue) {
  FaultRig rig;
  const CliResult r = rig.With(OnTrimSetter(&sim::FaultPlan::not_ready), {"--json", "set", "output.3.gain", "-6"});
  EXPECT_EQ(r.code, 1);
  cJSON* doc = cJSON_Parse(r.out.c_str());
  ASSERT_NE(doc, nullptr) << r.out;
  EXPECT_TRUE(cJSON_IsFalse(cJSON_GetObjectItemCaseSensitive(doc, "ok")));
  const cJSON* gain =
      cJSON_GetObjectItemCaseSensitive(cJSON_GetObjectItemCaseSensitive(doc, "settings"), "output.3.gain");
  ASSERT_TRUE(cJSON_IsNumber(gain)) << r.out;
  EXPECT_NE(cJSON_GetNumberValue(gain), -6.0);
  cJSON_Delete(doc);
}

TEST(CliFaults, SceneCommandsSucceedOnlyOnTheirAcknowledgement) {
  struct Case {
    const char* name;
    uint8_t sub;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"save refused", kSaveScene, {"scene", "save", "2", "Street"}},
      {"delete refused", kDeleteScene, {"scene", "delete", "2"}},
      {"load refused", kReadScene, {"scene", "load", "2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FaultRig rig;
    ASSERT_EQ(rig.Run({"--no-backup", "scene", "save", "2", "Road"}).code, 0);
    std::vector<std::string> args = c.args;
    args.insert(args.begin(), "--no-backup");
    const CliResult refused = rig.With(On(&sim::FaultPlan::not_ready, CMD_FLASH, c.sub), args);
    EXPECT_EQ(refused.code, 1) << refused.err;
    EXPECT_EQ(refused.out, "");
    // The slot keeps its name, in the amplifier and as the client lists it.
    EXPECT_EQ(rig.Name(2), "Road");
    const std::string list = rig.Run({"scene", "list"}).out;
    EXPECT_NE(list.find(" Road\n"), std::string::npos) << list;
    EXPECT_EQ(list.find("Street"), std::string::npos) << list;
  }
}

TEST(CliFaults, ControlCharactersOfANameAreShownEscaped) {
  FaultRig rig;
  rig.amp().with_device([](sim::AmpDevice& d) {
    const std::string name = "\x1b[31mRed\x07\x9b";
    auto& field = d.name(3);
    field.fill(0);
    std::copy(name.begin(), name.end(), field.begin());
    d.restore_scenes(static_cast<uint16_t>(d.valid_mask() | (1u << 2)), d.current_scene(), d.selected_slot());
  });
  for (const std::vector<std::string>& args : {std::vector<std::string>{"scene", "list"}, {"info"}}) {
    const CliResult r = rig.Run(args);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
    EXPECT_EQ(r.out.find('\x07'), std::string::npos);
    EXPECT_EQ(r.out.find('\x9b'), std::string::npos);
    EXPECT_NE(r.out.find("\\e[31mRed\\x07"), std::string::npos) << r.out;
  }
}

TEST(CliFaults, ABandChangeOnABypassedOutputIsAnnouncedAndBackedUpFirst) {
  FaultRig rig;
  ASSERT_EQ(rig.Run({"set", "output.2.bypass", "on"}).code, 0);
  const CliResult r = rig.Run({"--json", "set", "output.2.band.3.gain", "-2"});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.err.find("warning: output.2 has its EQ bypassed"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("backup of the amplifier's configuration"), std::string::npos) << r.err;
  cJSON* doc = cJSON_Parse(r.out.c_str());
  ASSERT_NE(doc, nullptr) << r.out;
  EXPECT_EQ(cJSON_GetArraySize(cJSON_GetObjectItemCaseSensitive(doc, "warnings")), 1);
  EXPECT_TRUE(cJSON_IsString(cJSON_GetObjectItemCaseSensitive(doc, "backup")));
  cJSON_Delete(doc);
  // Without the bypass nothing is flattened, and nothing is said.
  const CliResult plain = rig.Run({"set", "output.2.band.4.gain", "-1"});
  EXPECT_EQ(plain.err.find("warning"), std::string::npos) << plain.err;
}

TEST(CliFaults, ASilentAmplifierFailsTheConnectionWithinFiveSeconds) {
  FaultRig rig;
  const int64_t start = rig.clock().now_ms();
  const CliResult r = rig.With(On(&sim::FaultPlan::drop_reply, CMD_MCU, 0x08, 1000), {"info"});
  EXPECT_EQ(r.code, 1);
  EXPECT_LE(rig.clock().now_ms() - start, 5000);
}

}  // namespace
}  // namespace rm::cli::test
