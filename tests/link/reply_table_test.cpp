// The reply table as data: no two rows share a key, and each row's decoder posts where the row says
// its kind goes (the main window, a window of its own, or nowhere), and nothing from a reply shorter
// than the row's header.
#include "link/reply_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "base/clock.h"
#include "link/link_core.h"
#include "link/messages.h"
#include "link/reply_decoder.h"
#include "support/fake_transport.h"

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
  for (uint8_t gap : {29, 31, 37, 40, 47, 51, 60, 61, 72, 79, 0x82, 0x84, 0xFF}) {
    EXPECT_EQ(find_reply_row(CMD_DSP, gap), nullptr) << "subcommand " << int{gap};
  }
}

TEST(ReplyTable, OnlyRowsThatPostNothingMayLackADecoder) {
  for (const ReplyRow& row : reply_table()) {
    if (row.use != ReplyUse::Nothing) { EXPECT_NE(row.decode, nullptr) << key_of(row); }
  }
}

struct Rig {
  ManualClock clock;
  test::FakeTransport transport{clock};
  CollectingPoster poster;
  LinkCore link{transport, poster, clock};
  ReplyDecoder decoder{link};

  Rig() {
    LinkConfig config;
    config.noise_to_main = 1;  // the noise report then reaches the model like the other kinds
    link.configure(config);
  }

  // An update whose payload is length bytes of 1: scene 1, channel or band 1, count 1.
  std::vector<PostedMessage> update(const ReplyRow& row, size_t length) {
    std::vector<uint8_t> body(2 + length, 1);
    body[0] = row.subcmd;
    body[1] = OP_UPDATE;
    decoder.dsp_ack_process(body.data(), length);
    return poster.take();
  }
};

TEST(ReplyTable, EachDecoderPostsWhereItsRowSays) {
  Rig rig;
  for (const ReplyRow& row : reply_table()) {
    ASSERT_EQ(row.cls, CMD_DSP) << "only DSP replies go through the table";
    const std::vector<PostedMessage> posted = rig.update(row, 32);
    switch (row.use) {
      case ReplyUse::Applied:
      case ReplyUse::LoggedOnly:
      case ReplyUse::Ignored:
        ASSERT_FALSE(posted.empty()) << key_of(row);
        for (const PostedMessage& m : posted) {
          EXPECT_EQ(m.target, WindowSlot::Main) << key_of(row);
          EXPECT_EQ(m.id, WM_READ_DSP_VALUE) << key_of(row);
          EXPECT_EQ(m.wparam, row.subcmd) << key_of(row);
        }
        break;
      case ReplyUse::Window:
        ASSERT_FALSE(posted.empty()) << key_of(row);
        for (const PostedMessage& m : posted) EXPECT_NE(m.target, WindowSlot::Main) << key_of(row);
        break;
      case ReplyUse::Nothing: EXPECT_TRUE(posted.empty()) << key_of(row); break;
    }
    if (row.header > 0) {
      EXPECT_TRUE(rig.update(row, row.header - 1u).empty()) << key_of(row) << " shorter than its header";
    }
  }
}

}  // namespace
}  // namespace rm
