// The model's appliers held to the reply table: every kind the table marks applied has exactly one
// applier and no other kind has one, and a reply of each kind, decoded by the link and applied,
// changes the model exactly when its row says the model applies it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "link/dsp_subcommands.h"
#include "link/link_core.h"
#include "link/messages.h"
#include "link/reply_decoder.h"
#include "link/reply_table.h"
#include "link/system_subcommands.h"
#include "model/sync/record_apply.h"
#include "support/decode_reply.h"

namespace rm::sync_test {
namespace {

std::string KindName(uint8_t cls, uint8_t kind) { return "kind " + std::to_string(cls) + "/" + std::to_string(kind); }

// Every disagreement between the reply rows and the appliers, as text; empty when they agree.
std::vector<std::string> Disagreements(std::span<const ReplyRow> rows, std::span<const ReplyApplier> appliers) {
  std::vector<std::string> out;
  const auto appliers_of = [&](uint8_t cls, uint8_t kind) {
    return std::count_if(appliers.begin(), appliers.end(),
                         [cls, kind](const ReplyApplier& a) { return a.cls == cls && a.kind == kind; });
  };
  for (const ReplyRow& row : rows) {
    const auto n = appliers_of(row.cls, row.subcmd);
    if (row.use == ReplyUse::Applied && n != 1) {
      out.push_back("applied " + KindName(row.cls, row.subcmd) + " has " + std::to_string(n) + " appliers");
    }
    if (row.use != ReplyUse::Applied && n != 0) {
      out.push_back(KindName(row.cls, row.subcmd) + " has an applier but is not marked applied");
    }
  }
  for (const ReplyApplier& a : appliers) {
    const bool known = std::any_of(rows.begin(), rows.end(),
                                   [&a](const ReplyRow& row) { return row.cls == a.cls && row.subcmd == a.kind; });
    if (!known) out.push_back("applier of " + KindName(a.cls, a.kind) + " has no reply row");
    if (a.apply == nullptr) out.push_back("applier of " + KindName(a.cls, a.kind) + " is empty");
  }
  return out;
}

TEST(ReplyAppliers, AgreeWithTheReplyTable) {
  EXPECT_EQ(Disagreements(reply_table(), reply_appliers()), std::vector<std::string>{});
}

// The check above can fail: a decoded kind marked applied without an applier, an applier the
// table does not mark applied, an applier twice and one for a kind no reply has are each named, in
// every class.
TEST(ReplyAppliers, CheckNamesEachKindOfDisagreement) {
  std::vector<ReplyRow> rows(reply_table().begin(), reply_table().end());
  std::vector<ReplyApplier> appliers(reply_appliers().begin(), reply_appliers().end());
  const auto applier_of = [&](uint8_t cls, uint8_t kind) {
    return *std::find_if(appliers.begin(), appliers.end(),
                         [cls, kind](const ReplyApplier& a) { return a.cls == cls && a.kind == kind; });
  };
  for (ReplyRow& row : rows) {
    if (row.cls == CMD_DSP && row.subcmd == DSP_SUBWOOFER_VOLUME) row.use = ReplyUse::Applied;
    if (row.cls == CMD_MCU && row.subcmd == MCU_PASSWORD) row.use = ReplyUse::Applied;
  }
  appliers.push_back(applier_of(CMD_DSP, DSP_MUTE));
  appliers.push_back(applier_of(CMD_KTV, KTV_BASS));
  appliers.push_back(ReplyApplier{CMD_DSP, DSP_IRC_RTA + 1, applier_of(CMD_DSP, DSP_MUTE).apply});
  appliers.push_back(ReplyApplier{CMD_FLASH, 0x0C, applier_of(CMD_FLASH, FLASH_SCENE_NAME).apply});
  EXPECT_EQ(Disagreements(rows, appliers), (std::vector<std::string>{
                                               "applied kind 1/3 has 0 appliers",
                                               "applied kind 1/4 has 2 appliers",
                                               "applied kind 3/13 has 0 appliers",
                                               "applied kind 7/9 has 2 appliers",
                                               "applier of kind 1/29 has no reply row",
                                               "applier of kind 2/12 has no reply row",
                                           }));

  rows.assign(reply_table().begin(), reply_table().end());
  appliers.assign(reply_appliers().begin(), reply_appliers().end());
  for (ReplyRow& row : rows) {
    if (row.cls == CMD_DSP && row.subcmd == DSP_NOISE_GATE) row.use = ReplyUse::Ignored;
    if (row.cls == CMD_MCU && row.subcmd == MCU_ACC) row.use = ReplyUse::LoggedOnly;
  }
  EXPECT_EQ(Disagreements(rows, appliers), (std::vector<std::string>{
                                               "kind 1/78 has an applier but is not marked applied",
                                               "kind 3/146 has an applier but is not marked applied",
                                           }));
}

// The noise report then reaches the model like the other kinds.
LinkConfig NoiseToMain() {
  LinkConfig config;
  config.noise_to_main = 1;
  return config;
}

// A link with its decoder; what it posts to the main window is applied to a model whose scene 1
// has a name (so that an erased name read back is a change).
struct DecodeAndApply : test::DecoderRig {
  EqualizerManager manager;
  DeviceReports reports;

  DecodeAndApply() : test::DecoderRig(NoiseToMain()) { manager.SetSceneName(1, "stage"); }

  // Decodes a reply of 32 bytes of 1 (scene 1, channel or band 1, count 1, value 1) of the op type
  // the row decodes, led by the ready status for an acknowledgement, and applies every message that
  // reaches the model; returns the effects together.
  uint32_t apply(const ReplyRow& row) {
    std::vector<uint8_t> body(2 + 32, 1);
    body[0] = row.subcmd;
    body[1] = row.decodes_on == ReplyOp::Ack ? OP_ACK : OP_UPDATE;
    if (row.decodes_on == ReplyOp::Ack) body[2] = ACK_READY;
    test::decode_reply(decoder, row.cls, body.data(), 32);
    uint32_t effects = kNoEffect;
    for (const PostedMessage& m : poster.take()) {
      if (m.target != WindowSlot::Main) continue;
      switch (m.id) {
        case WM_READ_DSP_VALUE: effects |= ReadDspValueCallback(manager, reports, m).effects; break;
        case WM_READ_MCU_VALUE: effects |= ReadMcuValueCallback(manager, reports, m).effects; break;
        case WM_READ_SCENE_VALUE: effects |= ReadSenceValueCallback(manager, reports, m).effects; break;
        case WM_READ_KTV_VALUE: effects |= ReadKtvValueCallback(manager, reports, m).effects; break;
        default: break;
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
    const uint32_t effects = rig.apply(row);
    const std::string kind = KindName(row.cls, row.subcmd);
    if (row.use == ReplyUse::Applied) {
      EXPECT_NE(effects, kNoEffect) << kind;
    } else {
      EXPECT_EQ(effects, kNoEffect) << kind;
      EXPECT_EQ(rig.manager.LiveProfile(), live_before) << kind;
      EXPECT_EQ(*rig.manager.Profile(1), slot_before) << kind;
      EXPECT_EQ(rig.manager.Device(), device_before) << kind;
      EXPECT_EQ(rig.reports, DeviceReports()) << kind;
      EXPECT_EQ(rig.manager.SceneName(1), "stage") << kind;
    }
  }
}

}  // namespace
}  // namespace rm::sync_test
