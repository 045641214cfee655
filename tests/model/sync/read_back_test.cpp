// Read-back of bulk changes: which requests read back which commands, and how what was sent is
// compared with what the amplifier holds.
#include "model/sync/read_back.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "link/command_table.h"
#include "link/frame.h"
#include "link/link_core.h"

namespace rm {
namespace {

SentCommand Sent(CommandId id) { return {command_row(id).cls, command_row(id).subcmd}; }

size_t Count(const std::vector<ReadStep>& plan, ReadOp op) {
  return static_cast<size_t>(std::count_if(plan.begin(), plan.end(), [op](const ReadStep& s) { return s.op == op; }));
}

// Each case lists the setters sent together and the read ops their read-back must contain, so one
// setter's group can be checked not to pull in another group's requests.
TEST(ReadBack, EachSetterIsReadBackByItsOwnRequestsOnly) {
  const struct {
    const char* name;
    std::vector<SentCommand> sent;
    std::vector<std::pair<ReadOp, size_t>> requests;  // each op asked, and how often
  } cases[] = {
      // Seven bands a reply: three runs for each 21-band output, two for each 11-band one.
      {"bands", {Sent(CommandId::EQ_Ctrl)}, {{ReadOp::Eq, 24}}},
      {"a band reset",
       {Sent(CommandId::PEQ_Reset_Ctrl), Sent(CommandId::PEQ_Bypass_Ctrl)},
       {{ReadOp::Eq, 24}, {ReadOp::PeqBypass, 1}}},
      {"gain and delay",
       {Sent(CommandId::Trim_Ctrl), Sent(CommandId::Delay_Ctrl)},
       {{ReadOp::Trim, 1}, {ReadOp::Delay, 1}}},
      {"solo once although the initial read asks twice", {Sent(CommandId::Solo_Ctrl)}, {{ReadOp::ChSolo, 1}}},
      {"source and ACC",
       {Sent(CommandId::Source_Switch_Ctrl), Sent(CommandId::Set_Acc)},
       {{ReadOp::Source, 1}, {ReadOp::Acc, 1}}},
      {"a name and a scene save read nothing", {Sent(CommandId::SetSceneName), Sent(CommandId::SaveScene)}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case plans from a fresh list of sent commands, so no case depends on another's plan.
    const std::vector<ReadStep> plan = ReadBackPlan(c.sent);
    size_t total = 0;
    for (const auto& [op, n] : c.requests) {
      EXPECT_EQ(Count(plan, op), n) << static_cast<int>(op);
      total += n;
    }
    // The expected counts are summed into total, so a plan of the same size proves no unlisted op
    // was added; an empty request list demands an empty plan.
    EXPECT_EQ(plan.size(), total) << "nothing else is read";
    for (const ReadStep& step : plan) EXPECT_EQ(step.scene, 0) << "the live settings";
  }
  // The full plan reads solo once and scene names never, and asks for EQ in the same 24 runs as a
  // band change.
  const std::vector<ReadStep> full = FullReadBackPlan();
  EXPECT_EQ(Count(full, ReadOp::ChSolo), 1u);
  EXPECT_EQ(Count(full, ReadOp::SceneName), 0u);
  EXPECT_EQ(Count(full, ReadOp::Eq), 24u);
}

TEST(ReadBack, TheRecorderKeepsTheSettersWrittenOnce) {
  // A transport that accepts every write and returns its full length, so the recorder's return
  // value can be checked to be the one passed on.
  struct Sink final : HidTransport {
    int init() override { return 0; }
    std::vector<HidDeviceInfo> enumerate(uint16_t, uint16_t) override { return {}; }
    bool open(uint16_t, uint16_t) override { return true; }
    bool is_open() const override { return true; }
    bool manufacturer_string(std::wstring&) override { return false; }
    bool product_string(std::wstring&) override { return false; }
    bool serial_number_string(std::wstring&) override { return false; }
    bool indexed_string(int, std::wstring&) override { return false; }
    int set_nonblocking(bool) override { return 0; }
    int write(const uint8_t*, size_t length) override { return static_cast<int>(length); }
    int read_timeout(uint8_t*, size_t, int) override { return 0; }
    std::string error() override { return {}; }
    void close() override {}
  } sink;
  SentCommandRecorder recorder(sink);
  // Builds a payload-free report from the command's table row and writes it through the recorder,
  // which must return the sink's byte count unchanged.
  const auto write = [&](CommandId id) {
    const CommandRow& row = command_row(id);
    const OutReport report = build_report(row.cls, row.subcmd, row.optype, nullptr, 0);
    EXPECT_EQ(recorder.write(report.data(), report.size()), static_cast<int>(report.size())) << "passed on";
  };
  // These writes come before Start, so the later Take must not contain Trim_Ctrl.
  write(CommandId::Trim_Ctrl);
  write(CommandId::Trim_Ctrl);
  write(CommandId::Get_Delay);  // a request is no change
  recorder.Start();
  write(CommandId::EQ_Ctrl);
  // A second write of the same setter adds no second entry.
  write(CommandId::EQ_Ctrl);
  // Get_EQ is a request, so it is passed on but not recorded.
  write(CommandId::Get_EQ);
  EXPECT_EQ(recorder.Take(), std::vector<SentCommand>{Sent(CommandId::EQ_Ctrl)});
  // Take empties the record, so a second Take returns nothing.
  EXPECT_TRUE(recorder.Take().empty()) << "taken once";
}

class CompareTest : public ::testing::Test {
 protected:
  SceneProfile sent_, held_;
  // The plan a band change produces reads only EQ, so comparisons under bands_ look at band fields
  // alone.
  const std::vector<ReadStep> bands_ = ReadBackPlan({Sent(CommandId::EQ_Ctrl)});
};

TEST_F(CompareTest, ADifferingBandIsNamedWithBothValues) {
  // Band indices are zero-based here and named one-based: output index 2, band index 4 is reported
  // as "output 3 band 5".
  sent_.Band(2, 4)->eqGain = -16.2f;
  held_.Band(2, 4)->eqGain = -16.3f;
  held_.Band(5, 0)->eqFactor = sent_.Band(5, 0)->eqFactor + 0.1f;
  // Outside what the plan read: not compared.
  held_.outputs.at(1)->delay = 3.0f;
  const std::vector<SettingMismatch> differ = CompareWithAmplifier(sent_, held_, bands_);
  // The delay difference on output 1 is outside the EQ plan, so only the two band differences are
  // found.
  ASSERT_EQ(differ.size(), 2u);
  EXPECT_EQ(MismatchLine(differ[0]), "output 3 band 5 gain: sent -16.2 dB, amplifier holds -16.3 dB");
  EXPECT_EQ(differ[1].name, "output 6 band 1 Q");
  // The heading's noun and verb follow the count: "2 settings differ" but "1 setting differs".
  EXPECT_EQ(MismatchHeading(differ.size()), "2 settings differ on the amplifier");
  EXPECT_EQ(MismatchHeading(1), "1 setting differs on the amplifier");
}

TEST_F(CompareTest, ValuesAreComparedAsTheAmplifierHoldsThem) {
  // The amplifier's resolution: a tenth of a dB and a microsecond; a disabled band plays flat.
  sent_.Band(0, 0)->eqGain = 2.04f;
  held_.Band(0, 0)->eqGain = 2.0f;
  // The sent band is disabled with gain 8.5 and so plays flat, the same as the held band enabled
  // at 0 dB.
  sent_.Band(1, 3)->eqGain = 8.5f;
  sent_.Band(1, 3)->enable = 0;
  held_.Band(1, 3)->eqGain = 0.0f;
  held_.Band(1, 3)->enable = 1;
  // The two delays differ only in the seventh decimal, below the amplifier's step, so they count
  // as equal.
  sent_.outputs.at(4)->delay = 2.0410001f;
  held_.outputs.at(4)->delay = 2.041f;
  EXPECT_TRUE(CompareWithAmplifier(sent_, held_, FullReadBackPlan()).empty());

  // What the amplifier holds as sent keeps the model's own band: disabled, with its stored gain.
  KeepModelWhereEqual(sent_, held_);
  // Since the held band was found equal, it is replaced by the model's own: disabled, with gain
  // 8.5.
  EXPECT_EQ(*held_.Band(1, 3), *sent_.Band(1, 3));

  // A disabled band the amplifier plays with a gain is a difference.
  held_.Band(1, 3)->enable = 1;
  // Now held is enabled at 8.5 while sent plays flat: the mismatch shows sent as 0.0 dB (what it
  // plays) and the amplifier as 8.5 dB.
  const std::vector<SettingMismatch> differ = CompareWithAmplifier(sent_, held_, bands_);
  ASSERT_EQ(differ.size(), 1u);
  EXPECT_EQ(differ[0], (SettingMismatch{"output 2 band 4 gain", "0.0 dB", "8.5 dB"}));
  KeepModelWhereEqual(sent_, held_);
  // A differing band is not overwritten, so held keeps its enabled 8.5 dB band.
  EXPECT_EQ(held_.Band(1, 3)->eqGain, 8.5f) << "the amplifier's band stays";
}

TEST_F(CompareTest, EveryGroupReadBackIsCompared) {
  const struct {
    const char* name;
    std::function<void(SceneProfile&)> change;
    const char* setting;
  } cases[] = {
      {"source", [](SceneProfile& p) { p.currentSource = 3; }, "source"},
      {"main volume", [](SceneProfile& p) { p.mainVolume += 1; }, "main volume"},
      {"ACC", [](SceneProfile& p) { p.acc = 1; }, "ACC"},
      {"gain", [](SceneProfile& p) { p.outputs.at(9)->gain = -3.0f; }, "output 10 gain"},
      {"delay", [](SceneProfile& p) { p.outputs.at(0)->delay = 2.04f; }, "output 1 delay"},
      {"mute", [](SceneProfile& p) { p.outputs.at(1)->mute = 1; }, "output 2 mute"},
      {"phase", [](SceneProfile& p) { p.outputs.at(1)->phase = 1; }, "output 2 phase"},
      {"role", [](SceneProfile& p) { p.outputRole.set(3, p.outputRole.value_or(3, 0) + 1); }, "output 4 role"},
      {"high-pass", [](SceneProfile& p) { p.outputs.at(2)->crossover.hp.slope = 2; }, "output 3 high-pass slope"},
      {"EQ bypass", [](SceneProfile& p) { p.outputs.at(2)->bypass = 1; }, "output 3 EQ bypass"},
      {"bridge", [](SceneProfile& p) { p.bridge.set(1, 1); }, "outputs 3+4 bridge"},
      {"mixer", [](SceneProfile& p) { p.mixMask.set(0, 0, 3u); }, "source 0 output 1 inputs"},
  };
  // Each case changes one group in held alone and compares it with a default sent profile under
  // the full plan; exactly one setting, named as listed, must differ.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SceneProfile held;
    c.change(held);
    const std::vector<SettingMismatch> differ = CompareWithAmplifier(SceneProfile{}, held, FullReadBackPlan());
    ASSERT_EQ(differ.size(), 1u);
    EXPECT_EQ(differ[0].name, c.setting);
  }
}

}  // namespace
}  // namespace rm
