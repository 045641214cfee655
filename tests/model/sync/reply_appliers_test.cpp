// The model's appliers held to the reply table: every kind the table marks applied has exactly one
// applier and no other kind has one, and a reply of each kind, decoded by the link and applied,
// changes the model exactly when its row says the model applies it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/clock.h"
#include "link/dsp_subcommands.h"
#include "link/link_core.h"
#include "link/messages.h"
#include "link/reply_decoder.h"
#include "link/reply_table.h"
#include "model/sync/record_apply.h"
#include "support/fake_transport.h"

namespace rm::sync_test {
namespace {

// Every disagreement between the reply rows and the appliers, as text; empty when they agree.
std::vector<std::string> Disagreements(std::span<const ReplyRow> rows, std::span<const DspApplier> appliers) {
  std::vector<std::string> out;
  const auto appliers_of = [&](uint8_t kind) {
    return std::count_if(appliers.begin(), appliers.end(), [kind](const DspApplier& a) { return a.kind == kind; });
  };
  for (const ReplyRow& row : rows) {
    if (row.cls != CMD_DSP) continue;
    const auto n = appliers_of(row.subcmd);
    if (row.use == ReplyUse::Applied && n != 1) {
      out.push_back("applied kind " + std::to_string(row.subcmd) + " has " + std::to_string(n) + " appliers");
    }
    if (row.use != ReplyUse::Applied && n != 0) {
      out.push_back("kind " + std::to_string(row.subcmd) + " has an applier but is not marked applied");
    }
  }
  for (const DspApplier& a : appliers) {
    const bool known = std::any_of(rows.begin(), rows.end(),
                                   [&a](const ReplyRow& row) { return row.cls == CMD_DSP && row.subcmd == a.kind; });
    if (!known) out.push_back("applier of kind " + std::to_string(a.kind) + " has no reply row");
    if (a.apply == nullptr) out.push_back("applier of kind " + std::to_string(a.kind) + " is empty");
  }
  return out;
}

TEST(ReplyAppliers, AgreeWithTheReplyTable) {
  EXPECT_EQ(Disagreements(reply_table(), dsp_appliers()), std::vector<std::string>{});
}

// The check above can fail: a decoded kind marked applied without an applier, an applier the
// table does not mark applied, an applier twice and one for a kind no reply has are each named.
TEST(ReplyAppliers, CheckNamesEachKindOfDisagreement) {
  std::vector<ReplyRow> rows(reply_table().begin(), reply_table().end());
  std::vector<DspApplier> appliers(dsp_appliers().begin(), dsp_appliers().end());
  const auto applier_of = [&](uint8_t kind) {
    return *std::find_if(appliers.begin(), appliers.end(), [kind](const DspApplier& a) { return a.kind == kind; });
  };
  for (ReplyRow& row : rows) {
    if (row.subcmd == DSP_SUBWOOFER_VOLUME) row.use = ReplyUse::Applied;
  }
  appliers.push_back(applier_of(DSP_MUTE));
  appliers.push_back(DspApplier{DSP_IRC_RTA + 1, applier_of(DSP_MUTE).apply});
  EXPECT_EQ(Disagreements(rows, appliers), (std::vector<std::string>{
                                               "applied kind 3 has 0 appliers",
                                               "applied kind 4 has 2 appliers",
                                               "applier of kind 29 has no reply row",
                                           }));

  rows.assign(reply_table().begin(), reply_table().end());
  appliers.assign(dsp_appliers().begin(), dsp_appliers().end());
  for (ReplyRow& row : rows) {
    if (row.subcmd == DSP_NOISE_GATE) row.use = ReplyUse::Ignored;
  }
  EXPECT_EQ(Disagreements(rows, appliers),
            std::vector<std::string>{"kind 78 has an applier but is not marked applied"});
}

// A link with its decoder; what it posts is applied to a fresh model.
struct DecodeAndApply {
  ManualClock clock;
  test::FakeTransport transport{clock};
  CollectingPoster poster;
  LinkCore link{transport, poster, clock};
  ReplyDecoder decoder{link};
  EqualizerManager manager;
  DeviceReports reports;

  DecodeAndApply() {
    LinkConfig config;
    config.noise_to_main = 1;
    link.configure(config);
  }

  // Decodes an update of 32 bytes of 1 (scene 1, channel or band 1, count 1, value 1) and applies
  // every message that reaches the model; returns the effects together.
  uint32_t apply(uint8_t subcmd) {
    std::vector<uint8_t> body(2 + 32, 1);
    body[0] = subcmd;
    body[1] = OP_UPDATE;
    decoder.dsp_ack_process(body.data(), 32);
    uint32_t effects = kNoEffect;
    for (const PostedMessage& m : poster.take()) {
      if (m.target == WindowSlot::Main && m.id == WM_READ_DSP_VALUE) {
        effects |= ReadDspValueCallback(manager, reports, m).effects;
      }
    }
    return effects;
  }
};

TEST(ReplyAppliers, DecodedReplyChangesTheModelExactlyWhenItsRowSaysApplied) {
  for (const ReplyRow& row : reply_table()) {
    DecodeAndApply rig;
    const SceneProfile live_before = rig.manager.LiveProfile();
    const SceneProfile slot_before = *rig.manager.Profile(1);
    const DeviceState device_before = rig.manager.Device();
    const uint32_t effects = rig.apply(row.subcmd);
    if (row.use == ReplyUse::Applied) {
      EXPECT_NE(effects, kNoEffect) << "kind " << int{row.subcmd};
    } else {
      EXPECT_EQ(effects, kNoEffect) << "kind " << int{row.subcmd};
      EXPECT_EQ(rig.manager.LiveProfile(), live_before) << "kind " << int{row.subcmd};
      EXPECT_EQ(*rig.manager.Profile(1), slot_before) << "kind " << int{row.subcmd};
      EXPECT_EQ(rig.manager.Device(), device_before) << "kind " << int{row.subcmd};
      EXPECT_EQ(rig.reports, DeviceReports()) << "kind " << int{row.subcmd};
    }
  }
}

}  // namespace
}  // namespace rm::sync_test
