// Language keys: known and unknown keys, language files, re-applying texts on a language change.
#include <QComboBox>
#include <QFile>
#include <QSet>
#include <gtest/gtest.h>

#include "test_support.h"
#include "ui/text_manager.h"

namespace rm::ui {
namespace {

using test::layout_path;
using test::RecordingWindow;

class Texts : public ::testing::Test {
 protected:
  // The singleton is reset before each test, so no language or selection leaks between tests.
  // "broken" names a file that does not exist, to test a language that cannot be read.
  void SetUp() override {
    TextManager& t = TextManager::instance();
    t.reset();
    t.add_language("a", layout_path("lan_a.xml"));
    t.add_language("b", layout_path("lan_b.xml"));
    t.add_language("broken", layout_path("absent.xml"));
  }
};

TEST_F(Texts, TranslatesKnownKeysAndLeavesEverythingElse) {
  ASSERT_TRUE(TextManager::instance().select("a"));
  struct Case {
    const char* in;
    const char* out;
  };
  // Only a whole string of the form ${key} with a known key is translated. Unknown keys, an
  // unclosed brace and text before the key are returned unchanged. The escaped entry shows that
  // XML entities in the file are decoded.
  const Case cases[] = {
      {"${tips}", "Tips"},
      {"${no_such_key}", "${no_such_key}"},
      {"plain", "plain"},
      {"${tips", "${tips"},
      {"", ""},
      {"${escaped}", "a & b <c> %d"},
      {"x ${tips}", "x ${tips}"},
  };
  for (const Case& c : cases) EXPECT_EQ(tr_key(c.in), QString::fromUtf8(c.out)) << c.in;
  EXPECT_EQ(TextManager::instance().text("tips"), "Tips");
  // text() on an unknown key returns the key wrapped back into ${...}.
  EXPECT_EQ(TextManager::instance().text("nope"), "${nope}");
}

TEST_F(Texts, UnknownOrUnreadableLanguageKeepsTheCurrentOne) {
  TextManager& t = TextManager::instance();
  ASSERT_TRUE(t.select("a"));
  // A failed select, whether the name was never added or its file cannot be read, leaves "a"
  // selected and its texts in use.
  EXPECT_FALSE(t.select("zz"));
  EXPECT_FALSE(t.select("broken"));
  EXPECT_EQ(t.current(), "a");
  EXPECT_EQ(tr_key("${tips}"), "Tips");
}

TEST_F(Texts, LanguageChangeReappliesEveryTextOfEveryWindow) {
  TextManager& t = TextManager::instance();
  ASSERT_TRUE(t.select("a"));
  RecordingWindow window;
  ASSERT_TRUE(window.load_layout(layout_path("test_window.ui")));
  ASSERT_TRUE(window.load_rows("rows", layout_path("test_row.ui"), 2));
  // A text set at run time as ${key} is remembered, so it is re-translated like the layout's own
  // texts.
  window.control("btnDpi").set_text("${connect_key}");
  RecordingWindow other;
  ASSERT_TRUE(other.load_layout(layout_path("test_window.ui")));

  auto* combo = static_cast<QComboBox*>(window.find("comb_ch_unit"));
  struct Expect {
    const char* a;
    const char* b;
  };
  auto check = [](const Expect& e, bool in_b) { return QString::fromUtf8(in_b ? e.b : e.a); };
  const Expect title{"Title A", "Titel B"}, connect{"Connect", "Verbinden"}, channel{"Channel", "Kanal"},
      unit{"ms", "Millisekunden"};
  // Switching a → b → a checks that every remembered text follows each change and also returns to
  // the first language. This covers a second window, row controls, combo items, and a plain item
  // ("cm") and an unknown key that both stay unchanged.
  for (bool in_b : {false, true, false}) {
    ASSERT_TRUE(t.select(in_b ? "b" : "a"));
    EXPECT_EQ(window.windowTitle(), check(title, in_b));
    EXPECT_EQ(window.control("btnConnect").text(), check(connect, in_b));
    EXPECT_EQ(window.control("btnDpi").text(), check(connect, in_b));
    EXPECT_EQ(window.control("ch_name_%d", 1).text(), check(channel, in_b));
    EXPECT_EQ(combo->itemText(0), check(unit, in_b));
    EXPECT_EQ(combo->itemText(1), "cm");
    EXPECT_EQ(other.control("btnConnect").text(), check(connect, in_b));
    EXPECT_EQ(window.control("lbl_unknown").text(), "${no_such_key}");
  }
}

TEST_F(Texts, PlainTextReplacesARememberedKey) {
  ASSERT_TRUE(TextManager::instance().select("a"));
  RecordingWindow window;
  ASSERT_TRUE(window.load_layout(layout_path("test_window.ui")));
  // Setting plain text drops the remembered key, so a later language change leaves "CH1" alone.
  window.control("btnConnect").set_text("CH1");
  ASSERT_TRUE(TextManager::instance().select("b"));
  EXPECT_EQ(window.control("btnConnect").text(), "CH1");
}

TEST_F(Texts, ParserRejectsMalformedFiles) {
  QHash<QString, QString> texts{{"keep", "me"}};
  for (const char* bad : {"", "<language><text key=\"a\">x</language>", "<other/>"}) {
    // Each malformed input must fail without clearing or changing the existing entry.
    EXPECT_FALSE(TextManager::parse(bad, &texts)) << bad;
  }
  EXPECT_EQ(texts.value("keep"), "me");
}

// Every language file of the skin parses and has the same keys.
TEST_F(Texts, SkinLanguageFilesParseWithTheSameKeys) {
  QHash<QString, QString> reference;
  bool first = true;
  for (const char* file : {":/skin/lan/lan_en.xml", ":/skin/lan/lan_cn.xml", ":/skin/lan/lan_ru.xml"}) {
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly)) << file;
    QHash<QString, QString> texts;
    ASSERT_TRUE(TextManager::parse(in.readAll(), &texts)) << file;
    EXPECT_GT(texts.size(), 0) << file;
    // The first file sets the reference key set, and each later file must have exactly the same
    // keys.
    if (first) reference = texts;
    else
      EXPECT_EQ(QSet<QString>(texts.keyBegin(), texts.keyEnd()),
                QSet<QString>(reference.keyBegin(), reference.keyEnd()))
          << file;
    first = false;
  }
}

}  // namespace
}  // namespace rm::ui
