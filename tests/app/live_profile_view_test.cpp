// The main screen opens showing the controller's live profile, and shows the bands of the output
// that becomes current.
#include "app/main_window.h"
#include "app_fixture.h"
#include "model/equalizer_manager.h"
#include "model/profile/output_roles.h"

namespace rm::app::test {
namespace {

// Checks that the main screen, once set up without an amplifier, shows the manager's live profile.
// Each of the ten output rows is expected to show its role's text, 0dB and 0.000 ms, and the main
// volume edit and slider are expected to show 30. A click on a channel's enable toggle makes that
// channel current. The band rows are then enabled up to that output's band count, and of the
// speaker toggles only the one whose number equals the output's role is selected.
class LiveProfileViewTest : public AppTest {};

TEST_F(LiveProfileViewTest, OutputsShowTheirRolesGainsAndDelays) {
  write_lan("0");
  CMainWnd window({}, no_amplifier());
  ASSERT_TRUE(window.set_up());
  const SceneProfile& p = window.manager().LiveProfile();
  auto& texts = ui::TextManager::instance();
  for (int c = 0; c < 10; ++c) {
    // RoleName yields no name for some roles, and the output_item_empty text key is then used, so
    // an unassigned output is expected to show that key's text; the key is looked up through the
    // same TextManager the screen uses.
    const QString key = QString::fromUtf8(RoleName(*p.outputRole.at(c)).value_or("output_item_empty").data());
    // control(pattern, c) finds the row control of index c for a "%d" pattern, and the "<< c"
    // names the failing row.
    EXPECT_EQ(window.control(QStringLiteral("ch_output_btn_%d"), c).text(), texts.text(key)) << c;
    EXPECT_EQ(window.control(QStringLiteral("edit_ch_volume_%d"), c).text(), QStringLiteral("0dB")) << c;
    EXPECT_EQ(window.control(QStringLiteral("edit_ch_delay_%d"), c).text(), QStringLiteral("0.000 ms")) << c;
  }
  EXPECT_EQ(window.control(QStringLiteral("edit_main_volume")).text(), QStringLiteral("30"));
  EXPECT_EQ(window.control(QStringLiteral("slider_main_volume")).value(), 30);
}

TEST_F(LiveProfileViewTest, BandRowsFollowTheCurrentOutputsBandCount) {
  CMainWnd window({}, no_amplifier());
  ASSERT_TRUE(window.set_up());
  const struct {
    int channel;
    int bands;
    const char* last_freq;
  } cases[] = {{0, 21, "20000"}, {5, 11, "20000"}, {3, 21, "20000"}, {9, 11, "20000"}};
  for (const auto& c : cases) {
    window.send_notification(window.find(QStringLiteral("ch_enable_%1").arg(c.channel)), QStringLiteral("click"));
    EXPECT_EQ(window.current_channel(), c.channel);
    EXPECT_EQ(window.control(QStringLiteral("label_channel_name")).text(), QStringLiteral("CH%1").arg(c.channel + 1));
    // All 21 rows are visited because 21 is the most any case has; for an 11-band channel, rows 11
    // to 20 must be disabled and read 0.
    for (int band = 0; band < 21; ++band) {
      const bool used = band < c.bands;
      EXPECT_EQ(window.control(QStringLiteral("eq_container_%d"), band).enabled(), used) << c.channel << " " << band;
      if (!used) { EXPECT_EQ(window.control(QStringLiteral("eq_freq_%d"), band).text(), QStringLiteral("0")); }
    }
    // The last used row is bands - 1: for 11 bands that is eq_freq_10, for 21 bands eq_freq_20,
    // and both must read 20000. The first row reads 20 in every case.
    EXPECT_EQ(window.control(QStringLiteral("eq_freq_%d"), c.bands - 1).text(), QLatin1String(c.last_freq));
    EXPECT_EQ(window.control(QStringLiteral("eq_freq_0")).text(), QStringLiteral("20"));
  }
}

TEST_F(LiveProfileViewTest, SpeakerPositionOfTheCurrentOutputsRoleLights) {
  CMainWnd window({}, no_amplifier());
  ASSERT_TRUE(window.set_up());
  for (int c : {0, 4, 9}) {
    window.send_notification(window.find(QStringLiteral("ch_enable_%1").arg(c)), QStringLiteral("click"));
    // The role is read after the click from the live profile; speakers are numbered 1 to 24, so a
    // role in that range lights exactly one toggle and any other role lights none.
    const int role = *window.manager().LiveProfile().outputRole.at(c);
    for (int n = 1; n <= 24; ++n) {
      EXPECT_EQ(window.control(QStringLiteral("speaker_%d"), n).selected(), n == role) << c << " " << n;
    }
  }
}

}  // namespace
}  // namespace rm::app::test
