// Command line, number locale, log start lines, configuration file and the pure helpers of the shell.
#include <QFileInfo>
#include <QLocale>
#include <QSettings>
#include <clocale>
#include <cstdio>

#include "app/command_line.h"
#include "app/panels/focus_cycle.h"
#include "app/format_text.h"
#include "app/startup.h"
#include "app_fixture.h"
#include "support/comma_locale.h"
#include "base/log.h"
#include "base/version.h"

namespace rm::app::test {
namespace {

// An empty subclass, so every case below runs with AppTest's set-up and tear-down unchanged.
class StartupTest : public AppTest {};

// Each row gives the arguments and what parsing should yield. A row marked as an error only checks
// that the error text is non-empty, so its other fields are ignored. For example "--lang de" is
// refused while "ru" and "cn_zh" pass, "--scale 100%" gives 100, and 20 and 1000 are refused.
TEST_F(StartupTest, CommandLineOptions) {
  const struct {
    QStringList args;
    bool virtual_amp;
    const char* language;
    int scale;  // 0: none
    const char* screenshot;
    bool error;
  } cases[] = {
      {{}, false, "", 0, "", false},
      {{"--virtual-amp"}, true, "", 0, "", false},
      {{"--lang", "ru", "--scale", "125"}, false, "ru", 125, "", false},
      {{"--lang", "cn_zh", "--screenshot", "/tmp/x.png"}, false, "cn_zh", 0, "/tmp/x.png", false},
      {{"--scale", "100%"}, false, "", 100, "", false},
      {{"--lang", "de"}, false, "", 0, "", true},
      {{"--lang"}, false, "", 0, "", true},
      {{"--scale", "abc"}, false, "", 0, "", true},
      {{"--scale", "20"}, false, "", 0, "", true},
      {{"--scale", "1000"}, false, "", 0, "", true},
      {{"--screenshot"}, false, "", 0, "", true},
      {{"--frobnicate"}, false, "", 0, "", true},
      {{"--virtual-amp", "--serve", "127.0.0.1:8260"}, true, "", 0, "", false},
      {{"--serve", "localhost:8260"}, false, "", 0, "", true},
      {{"--serve", "127.0.0.1"}, false, "", 0, "", true},
      {{"--serve", "127.0.0.1:0"}, false, "", 0, "", true},
      {{"--serve", "127.0.0.1:70000"}, false, "", 0, "", true},
      {{"--serve", "::1:8260"}, false, "", 0, "", true},
      {{"--serve", "0.0.0.0:8260"}, false, "", 0, "", true},
  };
  for (const auto& c : cases) {
    // A program name is put in front of the arguments, as in a real argument list.
    const CommandLine cl = parse_command_line(QStringList{QStringLiteral("rm2260-control")} + c.args);
    // The joined arguments label each failed expectation so the failing row can be found.
    const std::string what = c.args.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(!cl.error.isEmpty(), c.error) << what;
    if (c.error) continue;
    EXPECT_EQ(cl.virtual_amp, c.virtual_amp) << what;
    EXPECT_EQ(cl.language.toStdString(), c.language) << what;
    // An unset scale reads as 0 through value_or, matching the rows' 0 for none.
    EXPECT_EQ(cl.scale.value_or(0), c.scale) << what;
    EXPECT_EQ(cl.screenshot.toStdString(), c.screenshot) << what;
    EXPECT_EQ(cl.serve_address.isEmpty(), !c.args.contains(QStringLiteral("--serve"))) << what;
  }
}

// text_only_answer gives the text of a run that prints and ends, and an empty string when a window
// should open. --version wins over other valid options, -h wins over --version, and an unknown
// option empties the answer even alongside --version.
TEST_F(StartupTest, HelpAndVersionAnswerWithoutAWindow) {
  const QString version = QStringLiteral("rm2260-control %1\n").arg(QLatin1String(rm::version()));
  const struct {
    QStringList args;
    QString answer;  // empty: a run with a window (or the usage error of a normal start)
  } cases[] = {
      {{"--version"}, version},           {{"--virtual-amp", "--version", "--lang", "ru"}, version},
      {{"--help"}, command_line_usage()}, {{"--version", "-h"}, command_line_usage()},
      {{"--virtual-amp"}, QString()},     {{"--version", "--frobnicate"}, QString()},
  };
  for (const auto& c : cases) {
    const CommandLine cl = parse_command_line(QStringList{QStringLiteral("rm2260-control")} + c.args);
    EXPECT_EQ(text_only_answer(cl), c.answer) << c.args.join(QLatin1Char(' ')).toStdString();
  }
  // The usage text has to name --version as well.
  EXPECT_TRUE(command_line_usage().contains(QLatin1String("--version")));
}

// use_comma_decimal_locale switches to a locale with a decimal comma and returns its name, or an
// empty name when none is installed. The test then checks that use_c_locale_for_numbers brings
// back "." for both snprintf and the default QLocale.
TEST_F(StartupTest, NumbersUseTheCLocaleWhateverTheDesktop) {
  const std::string comma = rm::test::use_comma_decimal_locale();
  if (comma.empty()) GTEST_SKIP() << "no locale with a decimal comma is installed (see scripts/install-deps.sh)";
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", 3.5);
  // This proves the comma locale really took hold, so the later "3.5" comes from
  // use_c_locale_for_numbers rather than from a locale switch that failed.
  ASSERT_STREQ(text, "3,5") << comma << " is in effect before the program's own choice";
  // German would format 3.5 as "3,5", so the final QLocale check passes only if
  // use_c_locale_for_numbers replaced this default.
  QLocale::setDefault(QLocale(QLocale::German));
  use_c_locale_for_numbers();
  std::snprintf(text, sizeof text, "%.1f", 3.5);
  EXPECT_STREQ(text, "3.5");
  EXPECT_EQ(QLocale().toString(3.5), QStringLiteral("3.5"));
}

TEST_F(StartupTest, WithoutTheMarkerNothingIsLogged) {
  EXPECT_FALSE(open_log_and_write_start_lines());
  EXPECT_FALSE(QFileInfo::exists(QStringLiteral("save.log")));
}

TEST_F(StartupTest, WithTheMarkerTheLogStartsWithTheBuildIdentity) {
  QFile marker(QStringLiteral("savelog.ini"));
  ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
  marker.close();
  // Timestamps are turned off so the lines can be compared exactly, and turned back on afterwards
  // so later tests are unaffected.
  rm::log_set_timestamp(false);
  ASSERT_TRUE(open_log_and_write_start_lines());
  // The log is closed before it is read back, so the start lines are in the file.
  rm::log_close();
  rm::log_set_timestamp(true);
  QFile log(QStringLiteral("save.log"));
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  EXPECT_EQ(QString::fromUtf8(log.readAll()),
            QStringLiteral(
                "InitConsoleWindow OK!\nMODEL_NAME: RM-2260QPRO\nMODEL_ID: 94\nVERSION: v6.8.12\nINNER_FW: 1, 28\n"));
}

// A fresh configuration has language setting 1 and no stored numbers. Numbers written through the
// store read back unchanged, including 0xFFFFFFFF, which is beyond int range, and a negative one.
TEST_F(StartupTest, ConfigurationValuesRoundTrip) {
  AppConfigStore store;
  EXPECT_EQ(AppConfig::language_setting(), 1);
  EXPECT_EQ(store.ReadNumber("mem_addr"), std::nullopt);
  EXPECT_EQ(store.ReadNumber("mem_data"), std::nullopt);
  store.WriteNumber("mem_addr", 4660);
  store.WriteNumber("mem_data", 0xFFFFFFFF);
  store.WriteNumber("link_mute", -5);
  // The language is set from the text "2" and reads back as the number 2.
  AppConfig::set_language_setting(QStringLiteral("2"));
  EXPECT_EQ(store.ReadNumber("mem_addr"), 4660);
  EXPECT_EQ(store.ReadNumber("mem_data"), 0xFFFFFFFF);
  EXPECT_EQ(store.ReadNumber("link_mute"), -5);
  EXPECT_EQ(AppConfig::language_setting(), 2);
  QSettings settings(AppConfig::path(), QSettings::IniFormat);
  EXPECT_EQ(settings.value("config/mem_data").toString(), "4294967295");  // a decimal integer in section config
  EXPECT_TRUE(AppConfig::path().endsWith(QLatin1String("/pelvar.ini")));
}

// Each row gives the focused control, the direction, the band count and two FocusCycleState flags,
// and the expected next control; an empty result means the control is outside the cycle. Going
// back from edit_ch_volume_0 reaches the last band's gain: eq_gain_20 with 21 bands, eq_gain_10
// with 11. With first_freq false, forward from edit_main_volume skips to eq_gain_0. With last_q
// false, backward from eq_gain_0 goes to edit_main_volume.
TEST_F(StartupTest, FocusCycle) {
  const struct {
    const char* from;
    bool forward;
    int bands;
    bool first_freq;
    bool last_q;
    const char* to;
  } cases[] = {
      {"edit_ch_delay_9", true, 21, true, true, "hp_freq"},
      {"edit_ch_volume_0", false, 21, true, true, "eq_gain_20"},
      {"edit_ch_volume_0", false, 11, true, true, "eq_gain_10"},
      {"eq_freq_10", true, 11, true, true, "eq_q_0"},
      {"eq_gain_10", true, 11, true, true, "edit_ch_volume_0"},
      {"lp_freq", true, 21, true, true, "edit_main_volume"},
      {"edit_main_volume", true, 21, true, true, "eq_freq_0"},
      {"edit_main_volume", true, 21, false, true, "eq_gain_0"},
      {"eq_gain_0", false, 21, true, true, "eq_q_20"},
      {"eq_gain_0", false, 21, true, false, "edit_main_volume"},
      {"eq_freq_0", false, 21, true, true, "edit_main_volume"},
      {"edit_acc", true, 21, true, true, ""},
  };
  for (const auto& c : cases) {
    // The fields are set by position: bands, first_freq, last_q.
    FocusCycleState state{c.bands, c.first_freq, c.last_q};
    EXPECT_EQ(next_in_cycle(QLatin1String(c.from), c.forward, state).toStdString(), c.to) << c.from;
  }
}

// Return moves freq → q → gain within a band, then to the next band's freq. After the last band's
// gain it wraps to eq_freq_0, and outside the EQ rows, as with hp_freq, the result is empty.
TEST_F(StartupTest, ReturnInTheEqRows) {
  const struct {
    const char* from;
    int bands;
    const char* to;
  } cases[] = {
      {"eq_freq_3", 21, "eq_q_3"},     {"eq_q_3", 21, "eq_gain_3"},     {"eq_gain_3", 21, "eq_freq_4"},
      {"eq_gain_10", 11, "eq_freq_0"}, {"eq_gain_20", 21, "eq_freq_0"}, {"hp_freq", 21, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(next_on_return(QLatin1String(c.from), c.bands).toStdString(), c.to) << c.from;
}

// fill_numbers puts the numbers into the %d markers in order. Extra markers, %s and a lone % stay
// as they are, so "%d.%d.%d" with {1, 29} gives "1.29.%d".
TEST_F(StartupTest, NumbersAreFilledIntoTranslatedTexts) {
  const struct {
    const char* text;
    const char* filled;
  } cases[] = {
      {"firmware (%d.%d) is newer", "firmware (1.29) is newer"},
      {"only %d", "only 1"},
      {"%d.%d.%d", "1.29.%d"},
      {"a %s stays %d", "a %s stays 1"},
      {"100%", "100%"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fill_numbers(QString::fromUtf8(c.text), {1, 29}).toStdString(), c.filled) << c.text;
  }
}

}  // namespace
}  // namespace rm::app::test
