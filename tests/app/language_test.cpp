// Language selection from the configuration, language changes from the option menu, and the
// "lan" setting written only when the language really changes.
#include <QFileInfo>
#include <QSettings>
#include <memory>

#include "app/language.h"
#include "app/main_window.h"
#include "app_fixture.h"

namespace rm::app::test {
namespace {

// lan_in_file() reads "config/lan" straight from the INI file at AppConfig::path(), without going
// through the window. choose() posts a menu item as WM_MENU_ITEM and settles.
class LanguageTest : public AppTest {
 protected:
  static QString lan_in_file() {
    QSettings settings(AppConfig::path(), QSettings::IniFormat);
    // A missing file or key yields an invalid QVariant, so this returns an empty string.
    return settings.value(QStringLiteral("config/lan")).toString();
  }
  static void choose(CMainWnd& window, const char* item) {
    auto record = std::make_unique<ui::MenuItemRecord>();
    record->name = QLatin1String(item);
    window.post_to_self(PostedMessage{WindowSlot::Main, ui::WM_MENU_ITEM, 0, std::move(record)});
    settle();
  }
};

TEST_F(LanguageTest, ConfiguredLanSelectsItsLanguage) {
  const struct {
    const char* lan;  // nullptr: no configuration file
    const char* language;
  } cases[] = {{"0", "en"}, {"1", "cn_zh"}, {"2", "ru"}, {"7", "en"}, {"-1", "en"}, {"x", "cn_zh"}, {nullptr, "cn_zh"}};
  for (const auto& c : cases) {
    // Each case first removes the file, writes lan only when one is given, and resets the text
    // manager, so a previous case's language cannot leak in.
    QFile::remove(AppConfig::path());
    if (c.lan) write_lan(c.lan);
    ui::TextManager::instance().reset();
    CMainWnd window({}, no_amplifier());
    ASSERT_TRUE(window.set_up());
    EXPECT_EQ(ui::TextManager::instance().current().toStdString(), c.language) << (c.lan ? c.lan : "none");
    // Every control shows a text of that language, never its raw key.
    const QString connect = window.control(QStringLiteral("btnConnect")).text();
    EXPECT_FALSE(connect.startsWith(QStringLiteral("${"))) << connect.toStdString();
    // The connect button must hold the "btn_disconnected" translation in the selected language.
    EXPECT_EQ(connect, ui::TextManager::instance().text(QStringLiteral("btn_disconnected")));
  }
}

TEST_F(LanguageTest, CommandLineLanguageOverridesWithoutWriting) {
  write_lan("1");
  MainWindowOptions options;
  options.language = QStringLiteral("ru");
  // The "ru" option wins over the stored "1", and the file still holds "1" afterwards.
  CMainWnd window(options, no_amplifier());
  ASSERT_TRUE(window.set_up());
  EXPECT_EQ(ui::TextManager::instance().current(), QStringLiteral("ru"));
  EXPECT_EQ(lan_in_file(), QStringLiteral("1"));
}

TEST_F(LanguageTest, LayoutTextsAreTranslated) {
  write_lan("0");
  CMainWnd window({}, no_amplifier());
  ASSERT_TRUE(window.set_up());
  const auto& texts = ui::TextManager::instance();
  ASSERT_GT(texts.size(), 0);
  EXPECT_EQ(window.control(QStringLiteral("btnConnect")).text(), texts.text(QStringLiteral("btn_disconnected")));
  EXPECT_FALSE(window.control(QStringLiteral("btnConnect")).text().startsWith(QLatin1String("${")));
}

// Every button of the top bar speaks the chosen language, "btn_debug" included.
TEST_F(LanguageTest, TopBarButtonsAreTranslated) {
  // One debug text is collected per language. Three distinct texts after removeDuplicates show
  // that each language gives its own wording.
  QStringList debug_texts;
  for (const char* language : {"en", "cn_zh", "ru"}) {
    MainWindowOptions options;
    options.language = QLatin1String(language);
    CMainWnd window(options, no_amplifier());
    ASSERT_TRUE(window.set_up());
    const auto& texts = ui::TextManager::instance();
    // "btn_debug" takes its text from the key "lbl_debug", while "btn_irc" uses a key of its own
    // name.
    EXPECT_EQ(window.control(QStringLiteral("btn_debug")).text(), texts.text(QStringLiteral("lbl_debug"))) << language;
    EXPECT_EQ(window.control(QStringLiteral("btn_irc")).text(), texts.text(QStringLiteral("btn_irc"))) << language;
    debug_texts.append(window.control(QStringLiteral("btn_debug")).text());
  }
  debug_texts.removeDuplicates();
  EXPECT_EQ(debug_texts.size(), 3);
}

TEST_F(LanguageTest, ChangeReappliesTextsAndWritesLanOnce) {
  write_lan("1");
  CMainWnd window({}, no_amplifier());
  ASSERT_TRUE(window.set_up());
  // The window starts in Chinese from lan "1", and this text is kept to compare against after
  // switching back.
  const QString chinese = window.control(QStringLiteral("btnConnect")).text();

  choose(window, "option_item_language_en");
  EXPECT_EQ(ui::TextManager::instance().current(), QStringLiteral("en"));
  // Switching to English writes "0" to the file.
  EXPECT_EQ(lan_in_file(), QStringLiteral("0"));
  const QString english = window.control(QStringLiteral("btnConnect")).text();
  EXPECT_NE(english, chinese);
  EXPECT_EQ(english, ui::TextManager::instance().text(QStringLiteral("btn_disconnected")));

  // Choosing the current language again writes nothing: the removed file stays away.
  ASSERT_TRUE(QFile::remove(AppConfig::path()));
  choose(window, "option_item_language_en");
  EXPECT_FALSE(QFileInfo::exists(AppConfig::path()));

  // The toggle item goes from English to Chinese.
  choose(window, "option_item_language");
  EXPECT_EQ(ui::TextManager::instance().current(), QStringLiteral("cn_zh"));
  EXPECT_EQ(lan_in_file(), QStringLiteral("1"));
  // Returning to Chinese restores exactly the text seen at start-up.
  EXPECT_EQ(window.control(QStringLiteral("btnConnect")).text(), chinese);

  // Choosing Russian writes "2".
  choose(window, "option_item_language_ru");
  EXPECT_EQ(lan_in_file(), QStringLiteral("2"));
}

// The toggle item goes from en to cn_zh and from any other language to en. The explicit items
// ignore the current language, and an unrelated item maps to an empty string.
TEST_F(LanguageTest, MenuItemsNameTheirLanguages) {
  const struct {
    const char* item;
    const char* current;
    const char* chosen;
  } cases[] = {
      {"option_item_language", "en", "cn_zh"},
      {"option_item_language", "cn_zh", "en"},
      {"option_item_language", "ru", "en"},
      {"option_item_language_en", "ru", "en"},
      {"option_item_language_cn", "en", "cn_zh"},
      {"option_item_language_ru", "en", "ru"},
      {"option_item_about", "en", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(language_for_menu_item(QLatin1String(c.item), QLatin1String(c.current)).toStdString(), c.chosen)
        << c.item << " from " << c.current;
  }
}

TEST_F(LanguageTest, SettingsMapToLanguages) {
  const struct {
    int setting;
    const char* name;
  } cases[] = {{0, "en"}, {1, "cn_zh"}, {2, "ru"}, {3, ""}, {-1, ""}, {7, ""}};
  for (const auto& c : cases) {
    EXPECT_EQ(language_for_setting(c.setting).toStdString(), c.name) << c.setting;
    // The reverse mapping is checked only for named languages, turning each name back into its
    // number as text, for example "ru" into "2".
    if (*c.name) { EXPECT_EQ(setting_for_language(QLatin1String(c.name)), QString::number(c.setting)); }
  }
}

}  // namespace
}  // namespace rm::app::test
