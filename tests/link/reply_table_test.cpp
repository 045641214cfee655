// The reply table as data: no two rows share a key, and each row's decoder posts where the row says
// its kind goes (the main window, a window of its own, the upgrade's hook or nowhere), and nothing
// from a reply shorter than the row's header.
#include "link/reply_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "link/link_core.h"
#include "link/messages.h"
#include "link/reply_decoder.h"
#include "link/system_subcommands.h"
#include "support/decode_reply.h"

namespace rm {
namespace {

std::string key_of(const ReplyRow& row) {
  return "class " + std::to_string(row.cls) + " subcommand " + std::to_string(row.subcmd);
}

TEST(ReplyTable, EveryKeyHasOneRowAndFindsIt) {
  std::set<std::pair<uint8_t, uint8_t>> keys;
  for (const ReplyRow& row : reply_table()) {
    EXPECT_TRUE(keys.insert({row.cls, row.subcmd}).second) << key_of(row) << " has two rows";
    EXPECT_EQ(find_reply_row(row.cls, row.subcmd), &row) << key_of(row);
  }
  // Numbers between the kinds stay unsupported, not silently decoded as a neighbour.
  const std::pair<uint8_t, uint8_t> gaps[] = {
      {CMD_DSP, 29},     {CMD_DSP, 31},   {CMD_DSP, 37},   {CMD_DSP, 40},       {CMD_DSP, 47},   {CMD_DSP, 51},
      {CMD_DSP, 60},     {CMD_DSP, 61},   {CMD_DSP, 72},   {CMD_DSP, 79},       {CMD_DSP, 0x82}, {CMD_DSP, 0x84},
      {CMD_DSP, 0xFF},   {CMD_MCU, 0x09}, {CMD_MCU, 0x40}, {CMD_MCU, 0x94},     {CMD_MCU, 0xA4}, {CMD_FLASH, 0x06},
      {CMD_FLASH, 0x0C}, {CMD_KTV, 0},    {CMD_KTV, 11},   {CMD_DSP_DWRITE, 1}, {0xFF, 1},
  };
  for (const auto& [cls, gap] : gaps) {
    EXPECT_EQ(find_reply_row(cls, gap), nullptr) << "class " << int{cls} << " subcommand " << int{gap};
  }
}

TEST(ReplyTable, OnlyRowsThatPostNothingMayLackADecoder) {
  for (const ReplyRow& row : reply_table()) {
    if (row.use != ReplyUse::Nothing && row.use != ReplyUse::Upgrade) { EXPECT_NE(row.decode, nullptr) << key_of(row); }
    if (row.use == ReplyUse::Upgrade) { EXPECT_EQ(row.decode, nullptr) << key_of(row) << " belongs to the hook"; }
  }
}

// The message a kind that reaches the main window arrives as.
uint32_t main_message_of(uint8_t cls) {
  switch (cls) {
    case CMD_DSP: return WM_READ_DSP_VALUE;
    case CMD_MCU: return WM_READ_MCU_VALUE;
    case CMD_FLASH: return WM_READ_SCENE_VALUE;
    case CMD_KTV: return WM_READ_KTV_VALUE;
    default: return 0;
  }
}

// The noise report then reaches the model like the other kinds.
LinkConfig noise_to_main() {
  LinkConfig config;
  config.noise_to_main = 1;
  return config;
}

struct Rig : test::DecoderRig {
  std::vector<std::pair<uint8_t, uint8_t>> hooked;  // (class, subcommand) of what reached the upgrade's hook

  Rig() : test::DecoderRig(noise_to_main()) {
    decoder.upgrade_ack = [this](uint8_t cls, uint8_t sub, uint8_t, const uint8_t*, size_t) {
      hooked.emplace_back(cls, sub);
    };
  }

  // A reply of the op type the row decodes whose payload is length bytes of 1 (scene 1, channel or
  // band 1, count 1), led by the ready status where the row decodes an acknowledgement.
  std::vector<PostedMessage> reply(const ReplyRow& row, size_t length) {
    std::vector<uint8_t> body(2 + length, 1);
    body[0] = row.subcmd;
    body[1] = row.decodes_on == ReplyOp::Ack ? OP_ACK : OP_UPDATE;
    if (row.decodes_on == ReplyOp::Ack && length > 0) body[2] = ACK_READY;
    test::decode_reply(decoder, row.cls, body.data(), length);
    return poster.take();
  }
};

TEST(ReplyTable, EachDecoderPostsWhereItsRowSays) {
  Rig rig;
  for (const ReplyRow& row : reply_table()) {
    rig.hooked.clear();
    const std::vector<PostedMessage> posted = rig.reply(row, 32);
    switch (row.use) {
      case ReplyUse::Applied:
      case ReplyUse::LoggedOnly:
      case ReplyUse::Ignored:
        ASSERT_FALSE(posted.empty()) << key_of(row);
        for (const PostedMessage& m : posted) {
          EXPECT_EQ(m.target, WindowSlot::Main) << key_of(row);
          EXPECT_EQ(m.id, main_message_of(row.cls)) << key_of(row);
          EXPECT_EQ(m.wparam, row.subcmd) << key_of(row);
        }
        break;
      case ReplyUse::Window:
        ASSERT_FALSE(posted.empty()) << key_of(row);
        for (const PostedMessage& m : posted) EXPECT_NE(m.target, WindowSlot::Main) << key_of(row);
        break;
      case ReplyUse::Nothing: EXPECT_TRUE(posted.empty()) << key_of(row); break;
      case ReplyUse::Upgrade:
        EXPECT_TRUE(posted.empty()) << key_of(row);
        EXPECT_EQ(rig.hooked, (std::vector<std::pair<uint8_t, uint8_t>>{{row.cls, row.subcmd}})) << key_of(row);
        break;
    }
    if (row.use != ReplyUse::Upgrade) { EXPECT_TRUE(rig.hooked.empty()) << key_of(row) << " reached the hook"; }
    if (row.header > 0) {
      EXPECT_TRUE(rig.reply(row, row.header - 1u).empty()) << key_of(row) << " shorter than its header";
    }
  }
}

}  // namespace
}  // namespace rm
