// The catalogue table itself and the CMD_DSP name table used by the send and decoder logs.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>

#include "link/command_table.h"
#include "link/dsp_subcommands.h"

namespace rm {
namespace {

// emplace reports false in .second when the same (class, subcommand, op type) triple is already in
// the set, so each repeat fails with the row's name and numbers.
TEST(CommandTable, NoTwoRowsShareClassSubcommandAndOpType) {
  std::set<std::tuple<uint8_t, uint8_t, uint8_t>> seen;
  for (const CommandRow& row : command_table()) {
    EXPECT_TRUE(seen.emplace(row.cls, row.subcmd, row.optype).second)
        << row.name << " repeats class " << int(row.cls) << " sub " << int(row.subcmd) << " op " << int(row.optype);
  }
}

TEST(CommandTable, RowsAreFoundByTheirIdAndNamedOnce) {
  std::set<std::string> names;
  for (const CommandRow& row : command_table()) {
    // Comparing addresses, not contents, checks that command_row hands back the table's own row
    // for each id.
    EXPECT_EQ(&command_row(row.id), &row);
    EXPECT_TRUE(names.insert(row.name).second) << row.name;
  }
  // Names are unique and the size equals CommandId::Count, so ids and rows match one to one.
  EXPECT_EQ(command_table().size(), static_cast<size_t>(CommandId::Count));
}

TEST(CommandTable, RowsUseOnlyTheProtocolsClassesAndOpTypes) {
  const std::set<uint8_t> classes{CMD_DSP, CMD_FLASH, CMD_MCU, CMD_KTV};
  for (const CommandRow& row : command_table()) {
    EXPECT_TRUE(classes.count(row.cls)) << row.name;
    // OP_SET and OP_GET are the only op types a row may carry.
    EXPECT_TRUE(row.optype == OP_SET || row.optype == OP_GET) << row.name;
    // Per-channel layouts say how each entry is encoded.
    EXPECT_EQ(row.layout == Layout::Channels, row.entry != Entry::None && row.cls != CMD_KTV) << row.name;
  }
}

// Every CMD_DSP command names a real subcommand: none sends under a placeholder number.
TEST(CommandTable, DspRowsUseNamedSubcommands) {
  for (const CommandRow& row : command_table()) {
    if (row.cls != CMD_DSP) continue;
    // DSP_MIX_TYPE2 is skipped because its number lies past the end of the 79-entry name table;
    // dsp_log_name names it on its own.
    if (row.subcmd == DSP_MIX_TYPE2) continue;
    // ASSERT ends the test before the next line could index past the table.
    ASSERT_LT(row.subcmd, DSP_SUBCOMMAND_COUNT) << row.name;
    // rfind from position 0 can only match at the start, so this is a prefix check; placeholder
    // entries such as "31" fail it.
    EXPECT_EQ(std::string(DSP_SUBCOMMAND_NAMES[row.subcmd]).rfind("DSP_", 0), 0u) << row.name;
  }
}

struct NameCase {
  unsigned subcmd;
  const char* table_name;
};

// A sample of entries: real names, and placeholders that hold their own index as text, in decimal
// or in hex.
const NameCase kNames[] = {
    {0, "DSP_SOURCE_CONFIG"},
    {30, "DSP_IRC_SEL_TEST_MODULE"},
    {31, "31"},
    {32, "DSP_INPUT_TRIM_CH"},
    {40, "DSP_INPUT_MIX_CH_TRIM2"},
    {41, "41"},
    {47, "47"},
    {48, "DSP_CH_TRIM_LINK"},
    {71, "DSP_CROSS_SOURCE_MIX"},
    {72, "0x48"},
    {73, "DSP_COMPRESSOR_ON_CH"},
    {76, "DSP_OUPUT_BRIDGE"},
    {77, "DSP_CROSS_SOURCE_MIX_CS47048"},
    {78, "DSP_NOISE_GATE"},
};

TEST(DspSubcommandNames, TableHoldsNamesAndPlaceholders) {
  // 79 entries cover subcommands 0 through 78.
  ASSERT_EQ(DSP_SUBCOMMAND_NAMES.size(), 79u);
  for (const NameCase& c : kNames) EXPECT_STREQ(DSP_SUBCOMMAND_NAMES[c.subcmd], c.table_name) << c.subcmd;
}

struct LogNameCase {
  unsigned subcmd;
  const char* logged;  // nullptr: the number is logged
};

// dsp_log_name returns table entries up to 77, placeholders included, and returns nullptr from 78
// on, except for DSP_MIX_TYPE2.
const LogNameCase kLogNames[] = {
    {0, "DSP_SOURCE_CONFIG"},
    {31, "31"},
    {77, "DSP_CROSS_SOURCE_MIX_CS47048"},
    {78, nullptr},
    {79, nullptr},
    {0x83, "DSP_MIX_TYPE2"},
    {0x84, nullptr},
    {255, nullptr},
};

TEST(DspSubcommandNames, LogNamesStopBeforeTheLastEntry) {
  for (const LogNameCase& c : kLogNames) {
    const char* name = dsp_log_name(static_cast<uint8_t>(c.subcmd));
    if (c.logged == nullptr) {
      EXPECT_EQ(name, nullptr) << c.subcmd;
    } else {
      // ASSERT keeps EXPECT_STREQ from reading a null name.
      ASSERT_NE(name, nullptr) << c.subcmd;
      EXPECT_STREQ(name, c.logged);
    }
  }
}

}  // namespace
}  // namespace rm
