// The debug memory window: a word written reads back, the number rules of both edits, refusals
// that send nothing, and the remembered address and data.
#include "dialogs/debug_memory/mem_wr_window.h"

#include <gtest/gtest.h>

#include "base/config_store.h"
#include "dialogs/dialog_rig.h"
#include "dialogs/languages.h"
#include "model/edit/memory_word.h"
#include "ui/message_box.h"

namespace rm::dialogs::test {
namespace {

void press(MemWrWindow& w, const char* button) { w.send_notification(w.control(button).widget(), "click"); }

// How many memory words the virtual amplifier holds; zero means no write reached it.
size_t amp_words(DialogRig& rig) {
  return rig.amp.with_device([](sim::AmpDevice& d) { return d.settings().memory.size(); });
}

class MemWr : public ::testing::Test {
 protected:
  // English keeps the message texts fixed, and resetting the hooks stops answers queued by one
  // test from being used in another.
  void SetUp() override {
    use_language("en");
    ui::MessageBox::reset_hooks();
  }
  void TearDown() override { ui::MessageBox::reset_hooks(); }
};

TEST_F(MemWr, OpensWithTheRememberedWords) {
  DialogRig rig;
  MemoryConfigStore store;
  // 4660 is 0x1234; the data key is absent, so the data edit shows zero.
  store.WriteNumber("mem_addr", 4660);
  MemWrWindow w(nullptr, rig.link, store);
  EXPECT_EQ(w.control("addr_edit").text(), "0x00001234");
  EXPECT_EQ(w.control("data_edit").text(), "0x00000000");
}

TEST_F(MemWr, WrittenWordReadsBackAndIsRemembered) {
  DialogRig rig;
  MemoryConfigStore store;
  MemWrWindow w(nullptr, rig.link, store);
  // The address is hex and the data is decimal: 305419896 is 0x12345678, and both are shown again
  // as eight lower-case hex digits.
  w.control("addr_edit").set_text("0x1F");
  w.control("data_edit").set_text("305419896");
  press(w, "write_btn");
  EXPECT_EQ(w.control("addr_edit").text(), "0x0000001f");
  EXPECT_EQ(w.control("data_edit").text(), "0x12345678");
  ASSERT_TRUE(rig.settle());

  w.control("data_edit").set_text("0");
  // A leading 0 means octal, so this is the same address 31 as 0x1F written above; reading it has
  // to fill the cleared data edit with 0x12345678.
  w.control("addr_edit").set_text("037");  // octal 31
  press(w, "read_btn");
  ASSERT_TRUE(rig.settle());
  EXPECT_EQ(w.control("data_edit").text(), "0x12345678");
  EXPECT_EQ(w.control("addr_edit").text(), "0x0000001f");
  EXPECT_EQ(StoredMemoryWord(store, kMemAddrKey), 31u);
  EXPECT_EQ(StoredMemoryWord(store, kMemDataKey), 0x12345678u);

  // The next opening shows them again.
  MemWrWindow again(nullptr, rig.link, store);
  EXPECT_EQ(again.control("data_edit").text(), "0x12345678");
}

TEST_F(MemWr, NumbersFollowThePrefixRules) {
  struct Case {
    const char* typed;
    const char* shown;
  };
  // Leading 0 is octal ("010" is 8), 0x is hex, and anything else is decimal ("100" is 0x64); the
  // full 32-bit value still fits.
  for (const Case c : {Case{"010", "0x00000008"}, Case{"0x1F", "0x0000001f"}, Case{"100", "0x00000064"},
                       Case{"0xffffffff", "0xffffffff"}}) {
    DialogRig rig;
    MemoryConfigStore store;
    MemWrWindow w(nullptr, rig.link, store);
    w.control("addr_edit").set_text(c.typed);
    press(w, "read_btn");
    EXPECT_EQ(w.control("addr_edit").text(), c.shown) << c.typed;
    ASSERT_TRUE(rig.settle());
    EXPECT_EQ(w.control("addr_edit").text(), c.shown) << c.typed;  // the reply names the same address
  }
}

// An empty field or trailing characters are refused with a message naming the field; nothing is
// sent and nothing remembered (a plain parse would have written to address 0).
TEST_F(MemWr, BadNumbersAreRefusedAndNothingIsSent) {
  struct Case {
    const char* addr;
    const char* data;
    const char* button;
    const char* message_key;
  };
  // "0x" has no digits after the prefix, and "099" has a leading 0 that marks octal but contains a
  // 9, which is no octal digit; both are refused.
  const Case cases[] = {
      {"", "5", "write_btn", "${mem_bad_address}"},   {"12abc", "5", "write_btn", "${mem_bad_address}"},
      {"0x10", "", "write_btn", "${mem_bad_data}"},   {"0x10", "7z", "write_btn", "${mem_bad_data}"},
      {"0x", "5", "write_btn", "${mem_bad_address}"}, {"", "5", "read_btn", "${mem_bad_address}"},
      {"099", "5", "read_btn", "${mem_bad_address}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.button) + " addr=" + c.addr + " data=" + c.data);
    DialogRig rig;
    MemoryConfigStore store;
    MemWrWindow w(nullptr, rig.link, store);
    // The message box count is global, so the check compares against the count taken before the
    // click.
    const int boxes = ui::MessageBox::shown_count();
    ui::MessageBox::set_next_answer(1);
    w.control("addr_edit").set_text(c.addr);
    w.control("data_edit").set_text(c.data);
    press(w, c.button);
    ASSERT_EQ(ui::MessageBox::shown_count(), boxes + 1);
    EXPECT_EQ(ui::MessageBox::last_shown()->text, ui::tr_key(c.message_key));
    ASSERT_TRUE(rig.settle());
    EXPECT_EQ(amp_words(rig), 0u);
    EXPECT_FALSE(store.ReadNumber(kMemAddrKey).has_value());
    // The refused text stays as typed, with no reformatting into hex.
    EXPECT_EQ(w.control("addr_edit").text(), QString::fromLatin1(c.addr));
  }
}

// The window is destroyed inside the block; a reply that arrives afterwards must not write the
// address into the store that outlives it.
TEST_F(MemWr, RepliesAfterClosingAreDropped) {
  DialogRig rig;
  MemoryConfigStore store;
  {
    MemWrWindow w(nullptr, rig.link, store);
    press(w, "closebtn");
    EXPECT_EQ(w.modal_result(), 0);
  }
  ASSERT_TRUE(rig.ask([](DeviceLink& l) { return l.Get_MemData(0x40); }));
  EXPECT_FALSE(store.ReadNumber(kMemAddrKey).has_value());
}

}  // namespace
}  // namespace rm::dialogs::test
