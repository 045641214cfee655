// The phone page's socket against the main window on the virtual amplifier: a paired page's edits
// take the window's own routes (the amplifier receives them on the wire, the window shows them, a
// drag is one step of the edit history), and the window's own edits reach the page.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QWebSocket>

#include <cmath>
#include <functional>
#include <memory>

#include "app/device_backend.h"
#include "app/main_window.h"
#include "app/panels/history_panel.h"
#include "connected_window.h"
#include "link/dsp_subcommands.h"
#include "model/equalizer_manager.h"
#include "model/sync/connection_controller.h"
#include "model/units/main_volume.h"
#include "remote/remote_service.h"
#include "sim/virtual_amplifier.h"
#include "support/eventually.h"

namespace rm::app::test {
namespace {

class RemoteWindowTest : public ConnectedWindowTest {
 protected:
  void SetUp() override {
    ConnectedWindowTest::SetUp();
    MainWindowOptions window_options;
    window_options.language = QStringLiteral("en");
    window_options.edit_clock = &edit_clock_;
    ASSERT_NO_FATAL_FAILURE(open_connected_window(window_options));
    ASSERT_TRUE(window_->remote().Start(QHostAddress(QHostAddress::LocalHost), 0));
    host_ = QStringLiteral("127.0.0.1:%1").arg(window_->remote().port());
  }
  void TearDown() override {
    socket_.reset();
    ConnectedWindowTest::TearDown();
  }
  // Pairs with the code the window shows and opens the page's socket, as the page does.
  void open_page() {
    QNetworkAccessManager manager;
    QNetworkRequest pair(QUrl(QStringLiteral("http://%1/?code=%2").arg(host_, window_->remote().code())));
    pair.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    std::unique_ptr<QNetworkReply> reply(manager.get(pair));
    ASSERT_TRUE(pump_until([&] { return reply->isFinished(); }));
    const QByteArray cookie = reply->rawHeader("Set-Cookie").split(';').first();
    ASSERT_TRUE(cookie.startsWith(remote::kSessionCookie));
    socket_ = std::make_unique<QWebSocket>(QStringLiteral("http://") + host_);
    QObject::connect(socket_.get(), &QWebSocket::textMessageReceived, socket_.get(), [this](const QString& text) {
      const QJsonObject o = QJsonDocument::fromJson(text.toUtf8()).object();
      if (o.value(QLatin1String("type")) == QLatin1String("state")) last_state_ = o;
      else errors_ << o.value(QLatin1String("message")).toString();
    });
    QNetworkRequest request(QUrl(QStringLiteral("ws://%1/ws").arg(host_)));
    request.setRawHeader("Cookie", cookie);
    socket_->open(request);
    ASSERT_TRUE(pump_until([&] { return !last_state_.isEmpty(); }));
  }
  void send(const char* json) { socket_->sendTextMessage(QString::fromLatin1(json)); }

  int amp_main_volume() {
    return amp_->with_device([](sim::AmpDevice& d) {
      return static_cast<int>(static_cast<int8_t>(d.settings().scalar(1, DSP_VOLUME).at(0)));
    });
  }
  double amp_band_gain(int c, int b) {
    return amp_->with_device([&](sim::AmpDevice& d) {
      const uint8_t* e = d.live().eq_band(c, b);
      return (e[4] & 0x1F) + e[5] / 10.0 - 18.0;
    });
  }
  double page_band_gain(int b) const {
    return last_state_.value(QLatin1String("bands")).toArray().at(b).toObject().value(QLatin1String("gain")).toDouble();
  }
  size_t steps() { return window_->history().history().Steps().size(); }

  ManualClock edit_clock_;
  QString host_;
  std::unique_ptr<QWebSocket> socket_;
  QJsonObject last_state_;
  QStringList errors_;
};

TEST_F(RemoteWindowTest, PageEditsReachTheAmplifierThroughTheWindowsOwnRoutes) {
  ASSERT_NO_FATAL_FAILURE(open_page());
  EXPECT_EQ(last_state_.value(QLatin1String("main_volume")).toInt(), window_->manager().LiveProfile().mainVolume);
  const size_t steps_before = steps();

  send(R"({"op":"main_volume","value":25})");
  const int wanted = static_cast<int>(std::trunc(MainVolumeSendValue(25)));
  ASSERT_TRUE(pump_until([&] { return amp_main_volume() == wanted; })) << amp_main_volume();
  EXPECT_EQ(window_->control(QStringLiteral("slider_main_volume")).value(), 25);
  EXPECT_EQ(steps(), steps_before + 1);

  // A band dragged on the page: its moves and its release make one step.
  send(R"({"op":"band_gain","output":0,"band":4,"value":-2,"drag":true})");
  send(R"({"op":"band_gain","output":0,"band":4,"value":-5,"drag":true})");
  send(R"({"op":"band_gain","output":0,"band":4,"value":-6.5,"drag":false})");
  ASSERT_TRUE(pump_until([&] { return std::abs(amp_band_gain(0, 4) + 6.5) < 0.05; })) << amp_band_gain(0, 4);
  EXPECT_EQ(window_->control(QStringLiteral("eq_gain_4")).text(), QStringLiteral("-6.5"));
  EXPECT_EQ(steps(), steps_before + 2);
  // The page follows with the values the window now holds.
  EXPECT_TRUE(pump_until([&] { return std::abs(page_band_gain(4) + 6.5) < 0.05; }));
  EXPECT_TRUE(errors_.isEmpty()) << errors_.join(QLatin1Char('\n')).toStdString();
}

TEST_F(RemoteWindowTest, TheWindowsOwnEditsReachThePage) {
  ASSERT_NO_FATAL_FAILURE(open_page());
  auto* edit = qobject_cast<QLineEdit*>(window_->find(QStringLiteral("eq_gain_2")));
  ASSERT_NE(edit, nullptr);
  edit->setText(QStringLiteral("-4"));
  window_->send_notification(edit, QStringLiteral("killfocus"));
  EXPECT_TRUE(pump_until([&] { return std::abs(page_band_gain(2) + 4.0) < 0.05; })) << page_band_gain(2);
  // A mute clicked in the window is on the page too.
  window_->control(QStringLiteral("ch_mute_0")).set_selected(true);
  window_->send_notification(window_->find(QStringLiteral("ch_mute_0")), QStringLiteral("selectchanged"));
  EXPECT_TRUE(pump_until([&] { return last_state_.value(QLatin1String("output_mute")).toBool(); }));
}

TEST_F(RemoteWindowTest, ScenesLoadAndTunesSwapFromThePage) {
  // Slot 3 holds the live settings with band 5 of output 1 at -9 dB.
  amp_->with_device([](sim::AmpDevice& d) {
    d.slot(3) = d.live();
    uint8_t* e = d.slot(3).eq_band(0, 4);
    e[4] = static_cast<uint8_t>((e[4] & ~0x1F) | 9);
    e[5] = 0;
    d.restore_scenes(static_cast<uint16_t>(d.valid_mask() | (1u << 2)), d.current_scene(), d.selected_slot());
  });
  ASSERT_NO_FATAL_FAILURE(open_page());
  send(R"({"op":"ab_swap"})");
  ASSERT_TRUE(pump_until([&] { return !errors_.isEmpty(); }));
  EXPECT_EQ(errors_.last(), QStringLiteral("store tunes A and B in the program first"));

  // The factory tweeter breaks its driver protection rules: the window warns, the scene is kept.
  ui::MessageBox::set_next_answer(0);
  send(R"({"op":"scene_load","scene":3})");
  ASSERT_TRUE(pump_until([&] { return std::abs(page_band_gain(4) + 9.0) < 0.05; })) << page_band_gain(4);
  EXPECT_EQ(window_->control(QStringLiteral("eq_gain_4")).text(), QStringLiteral("-9.0"));
  EXPECT_EQ(last_state_.value(QLatin1String("scene")).toInt(), 3);

  // Tune A at -9 dB, tune B at -3 dB: the page's swap takes the amplifier back to A.
  window_->history().store(AbSlot::kA);
  send(R"({"op":"band_gain","output":0,"band":4,"value":-3})");
  ASSERT_TRUE(pump_until([&] { return std::abs(amp_band_gain(0, 4) + 3.0) < 0.05; }));
  window_->history().store(AbSlot::kB);
  ASSERT_TRUE(pump_until([&] { return last_state_.value(QLatin1String("ab_available")).toBool(); }));
  send(R"({"op":"ab_swap"})");
  EXPECT_TRUE(pump_until([&] { return std::abs(amp_band_gain(0, 4) + 9.0) < 0.05; })) << amp_band_gain(0, 4);
  EXPECT_TRUE(
      pump_until([&] { return last_state_.value(QLatin1String("ab_playing")).toString() == QLatin1String("A"); }));
}

}  // namespace
}  // namespace rm::app::test
