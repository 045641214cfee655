// The menu files of the skin and the delivery of a clicked item as message 1027.
#include <QCoreApplication>
#include <gtest/gtest.h>

#include "test_support.h"
#include "ui/menu.h"
#include "ui/menu_file.h"

namespace rm::ui {
namespace {

using test::layout_path;
using test::RecordingWindow;

// One menu file case: the expected number of top-level item names, the item to trigger, and the
// group key and user data the delivered record must carry.
struct MenuCase {
  const char* file;
  int item_count;
  const char* item;
  const char* group;
  const char* user_data;  // of the item, when the menu itself carries "7"
};

// For the link-group files the expected user data is the item's own ("4", "0") even though the
// test sets "7" on the menu. So an item's own userdata takes precedence over the menu's.
const MenuCase kMenus[] = {
    {"xml/option_menu.xml", 7, "option_item_language_ru", "${option_item_language}", "7"},
    {"xml/option_menu.xml", 7, "option_item_about", "", "7"},
    {"xml/scene_menu.xml", 7, "scene_item_saveas_scene", "", "7"},
    {"xml/advance_menu.xml", 12, "advance_item_noise_threshold", "", "7"},
    {"xml/advance_menu.xml", 12, "advance_item_time_align", "", "7"},
    {"xml/advance_menu.xml", 12, "advance_item_ab", "", "7"},
    {"xml/output_menu.xml", 24, "output_menu_rear_right_low_freq", "${output_menu_rear_right}", "7"},
    {"xml/output_menu.xml", 24, "output_item_empty", "", "7"},
    {"xml/link_group_menu.xml", 7, "link_group_4", "", "4"},
    {"xml/delay_link_group_menu.xml", 7, "delay_link_group_0", "", "0"},
};

class SkinMenus : public ::testing::TestWithParam<MenuCase> {};
void PrintTo(const MenuCase& c, std::ostream* os) { *os << c.file << " " << c.item; }

// trigger only queues the message: the window stays empty until processEvents runs. After that,
// exactly one message must have arrived. Its id is checked both against WM_MENU_ITEM and against
// the literal 1027, so the constant cannot drift.
TEST_P(SkinMenus, ItemDeliversMessage1027) {
  const MenuCase& c = GetParam();
  RecordingWindow window;
  Menu menu(&window, c.file);
  ASSERT_TRUE(menu.loaded());
  EXPECT_EQ(menu.item_names().size(), c.item_count);
  menu.set_user_data("7");
  ASSERT_TRUE(menu.trigger(c.item));
  EXPECT_TRUE(window.messages.empty());  // posted, not called
  QCoreApplication::processEvents();
  ASSERT_EQ(window.messages.size(), 1u);
  const PostedMessage& m = window.messages.front();
  EXPECT_EQ(m.id, uint32_t{WM_MENU_ITEM});
  EXPECT_EQ(m.id, 1027u);
  // The record is checked for null before any field is read, so a wrong record type fails the test
  // instead of crashing it.
  const auto* record = m.record<MenuItemRecord>();
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->name, c.item);
  EXPECT_EQ(record->group, c.group);
  EXPECT_EQ(record->user_data, c.user_data);
}

INSTANTIATE_TEST_SUITE_P(Files, SkinMenus, ::testing::ValuesIn(kMenus));

// The output menu offers the other roles, but no all-frequencies entry for the centre.
TEST(OutputMenu, OffersEveryRoleButCentreAllFrequencies) {
  RecordingWindow window;
  Menu menu(&window, "xml/output_menu.xml");
  const QStringList names = menu.item_names();
  EXPECT_FALSE(names.contains("output_menu_center_all_freq"));
  for (const char* role :
       {"output_menu_front_left_high_freq", "output_menu_front_right_mid_low_freq", "output_menu_rear_left_all_freq",
        "output_menu_center_low_freq", "output_menu_subwoof_low"}) {
    EXPECT_TRUE(names.contains(role)) << role;
  }
}

// Both a disabled item and an unknown name make trigger return false. processEvents then runs, so
// that anything queued anyway would show up in messages.
TEST(MenuBehaviour, DisabledOrUnknownItemsCannotBeTriggered) {
  RecordingWindow window;
  Menu menu(&window, "xml/advance_menu.xml");
  menu.set_enabled("advance_item_mixer", false);
  EXPECT_FALSE(menu.trigger("advance_item_mixer"));
  EXPECT_FALSE(menu.trigger("no_such_item"));
  QCoreApplication::processEvents();
  EXPECT_TRUE(window.messages.empty());
}

// popup_menu gets no builder object (nullptr) and user data "3". Menu::last_shown_items and
// trigger_last_shown let the test reach and click that popup afterwards, and the click must carry
// the "3".
TEST(MenuBehaviour, ShownPopupOutlivesItsBuilderAndTestCanClickIt) {
  RecordingWindow window;
  window.show();
  popup_menu(&window, "xml/scene_menu.xml", nullptr, "3");
  EXPECT_TRUE(Menu::last_shown_items().contains("scene_item_load_file"));
  ASSERT_TRUE(Menu::trigger_last_shown("scene_item_load_file"));
  QCoreApplication::processEvents();
  ASSERT_EQ(window.messages.size(), 1u);
  EXPECT_EQ(window.messages.front().record<MenuItemRecord>()->user_data, "3");
}

TEST(MenuBehaviour, ItemOfClosedWindowIsDropped) {
  // The main window that stays: it must get only its own item, never the closed window's.
  RecordingWindow main;
  main.set_slot(WindowSlot::Main);
  auto* window = new RecordingWindow;
  Menu menu(window, "xml/advance_menu.xml");
  ASSERT_TRUE(menu.trigger("advance_item_mixer"));
  delete window;  // the queued 1027 goes with it
  EXPECT_FALSE(Window::live_windows().contains(window));
  // A second item is posted to the remaining Main-slot window. Exactly one message afterwards
  // proves that the deleted window's queued 1027 was neither delivered nor redirected to main.
  Menu own(&main, "xml/advance_menu.xml");
  ASSERT_TRUE(own.trigger("advance_item_noise_threshold"));
  QCoreApplication::processEvents();
  ASSERT_EQ(main.messages.size(), 1u);
  EXPECT_EQ(main.messages.front().record<MenuItemRecord>()->name, "advance_item_noise_threshold");
}

TEST(MenuFile, ParsesNestedGroupsAndRejectsBadFiles) {
  std::vector<MenuEntry> entries;
  ASSERT_TRUE(parse_menu_file(R"(<menu><item name="a" text="A" userdata="1" checkable="true"/><separator/>
      <group name="g" text="G"><group name="h" text="H"><item name="b"/></group></group></menu>)",
                              &entries));
  // The three top-level entries are item a, the separator, and group g. Group h and its item b
  // stay nested as children instead of being flattened.
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0].name, "a");
  EXPECT_EQ(entries[0].user_data, "1");
  EXPECT_TRUE(entries[0].checkable);
  EXPECT_EQ(entries[1].kind, MenuEntry::Kind::Separator);
  ASSERT_EQ(entries[2].children.size(), 1u);
  EXPECT_EQ(entries[2].children[0].children[0].name, "b");

  // Each bad input must fail and leave the prefilled one-entry vector as it was, so callers keep
  // their old entries on error.
  for (const char* bad : {"", "<menu><item name=\"a\">", "<language/>", "not xml"}) {
    std::vector<MenuEntry> none{MenuEntry{}};
    EXPECT_FALSE(parse_menu_file(bad, &none)) << bad;
    EXPECT_EQ(none.size(), 1u) << "output untouched on failure";
  }
}

}  // namespace
}  // namespace rm::ui
