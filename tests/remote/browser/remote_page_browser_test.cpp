// The phone page in headless Chromium against the main window on the virtual amplifier: the
// browser opens the address with the code the window shows, the page connects, a tap on the main
// volume and on a band's gain slider moves them, and the amplifier holds the values the page's
// sliders then show. Chromium is driven through chromedriver's WebDriver HTTP API; every call and
// wait is bounded.
#include <QApplication>
#include <QEventLoop>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTimer>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

#include "app/connected_window.h"
#include "app/device_backend.h"
#include "app/main_window.h"
#include "link/dsp_subcommands.h"
#include "model/equalizer_manager.h"
#include "model/sync/connection_controller.h"
#include "model/units/main_volume.h"
#include "remote/remote_service.h"
#include "sim/virtual_amplifier.h"
#include "support/eventually.h"
#include "support/modal_guard.h"
#include "ui/controls/custom_controls.h"

namespace rm::app::test {
namespace {

constexpr int kCallMs = 10000;
constexpr int kSessionMs = 60000;  // starting the browser

// A free port for chromedriver: one the system gives, released just before use.
quint16 FreePort() {
  QTcpServer probe;
  probe.listen(QHostAddress(QHostAddress::LocalHost), 0);
  return probe.serverPort();
}

// The part of the WebDriver protocol the test uses, on a local event loop bounded per call.
class WebDriver {
 public:
  explicit WebDriver(quint16 port) : base_(QStringLiteral("http://127.0.0.1:%1").arg(port)) {}

  // The reply's "value"; null (with error()) on a failure or a time-out.
  QJsonValue call(const QByteArray& method, const QString& path, const QJsonObject& body = {},
                  int timeout_ms = kCallMs) {
    QNetworkRequest request(QUrl(base_ + path));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    const QByteArray data = method == "POST" ? QJsonDocument(body).toJson(QJsonDocument::Compact) : QByteArray();
    std::unique_ptr<QNetworkReply> reply(manager_.sendCustomRequest(request, method, data));
    QEventLoop loop;
    QTimer::singleShot(timeout_ms, &loop, &QEventLoop::quit);
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished()) loop.exec();
    if (!reply->isFinished()) {
      error_ = QStringLiteral("%1 %2: no answer").arg(QString::fromLatin1(method), path);
      return {};
    }
    const QJsonValue value = QJsonDocument::fromJson(reply->readAll()).object().value(QLatin1String("value"));
    if (reply->error() != QNetworkReply::NoError) {
      error_ = QStringLiteral("%1 %2: %3")
                   .arg(QString::fromLatin1(method), path,
                        value.toObject().value(QLatin1String("message")).toString().left(300));
      return {};
    }
    return value;
  }
  bool ready() {
    return call("GET", QStringLiteral("/status"), {}, 1000).toObject().value(QLatin1String("ready")).toBool();
  }
  QString error() const { return error_; }

 private:
  QString base_;
  QNetworkAccessManager manager_;
  QString error_;
};

class RemotePageBrowserTest : public ConnectedWindowTest {
 protected:
  void SetUp() override {
    ConnectedWindowTest::SetUp();
    MainWindowOptions window_options;
    window_options.language = QStringLiteral("en");
    window_options.edit_clock = &edit_clock_;
    ASSERT_NO_FATAL_FAILURE(open_connected_window(window_options));
    ASSERT_TRUE(window_->remote().Start(QHostAddress(QHostAddress::LocalHost), 0));

    const QString chromedriver = QStandardPaths::findExecutable(QStringLiteral("chromedriver"));
    ASSERT_FALSE(chromedriver.isEmpty()) << "chromedriver is missing: scripts/install-deps.sh chromium chromium-driver";
    const quint16 port = FreePort();
    driver_process_.start(chromedriver, {QStringLiteral("--port=%1").arg(port)});
    ASSERT_TRUE(driver_process_.waitForStarted(kCallMs));
    driver_ = std::make_unique<WebDriver>(port);
    ASSERT_TRUE(pump_until([&] { return driver_->ready(); })) << "chromedriver did not answer";
    const QJsonObject chrome{
        {QLatin1String("args"), QJsonArray{QLatin1String("--headless=new"), QLatin1String("--no-sandbox"),
                                           QLatin1String("--disable-gpu"), QLatin1String("--disable-dev-shm-usage")}},
        // A phone in portrait: the page is laid out and shot at 390 x 844.
        {QLatin1String("mobileEmulation"),
         QJsonObject{{QLatin1String("deviceMetrics"), QJsonObject{{QLatin1String("width"), 390},
                                                                  {QLatin1String("height"), 844},
                                                                  {QLatin1String("pixelRatio"), 1},
                                                                  {QLatin1String("touch"), false}}}}}};
    const QJsonObject caps{
        {QLatin1String("capabilities"),
         QJsonObject{{QLatin1String("alwaysMatch"), QJsonObject{{QLatin1String("browserName"), QLatin1String("chrome")},
                                                                {QLatin1String("goog:chromeOptions"), chrome}}}}}};
    session_ = driver_->call("POST", QStringLiteral("/session"), caps, kSessionMs)
                   .toObject()
                   .value(QLatin1String("sessionId"))
                   .toString();
    ASSERT_FALSE(session_.isEmpty()) << driver_->error().toStdString();
  }
  void TearDown() override {
    if (!session_.isEmpty()) driver_->call("DELETE", QStringLiteral("/session/") + session_);
    if (driver_process_.state() != QProcess::NotRunning) {
      driver_process_.terminate();
      if (!driver_process_.waitForFinished(kCallMs)) driver_process_.kill();
      driver_process_.waitForFinished(kCallMs);
    }
    ConnectedWindowTest::TearDown();
  }
  QJsonValue in_session(const QByteArray& method, const QString& path, const QJsonObject& body = {}) {
    return driver_->call(method, QStringLiteral("/session/") + session_ + path, body);
  }
  QJsonValue script(const QString& js, const QJsonArray& args = {}) {
    return in_session("POST", QStringLiteral("/execute/sync"),
                      QJsonObject{{QLatin1String("script"), js}, {QLatin1String("args"), args}});
  }
  // A tap (press and release of the mouse) at `fraction` of the width of the slider with that id,
  // after scrolling it into the middle of the screen; returns the slider's value afterwards.
  double tap_slider(const QString& id, double fraction) {
    const QJsonArray r = script(QStringLiteral("const e = document.getElementById(arguments[0]);"
                                               "e.scrollIntoView({block: 'center'});"
                                               "const r = e.getBoundingClientRect();"
                                               "return [r.left, r.top, r.width, r.height];"),
                                QJsonArray{id})
                             .toArray();
    EXPECT_EQ(r.size(), 4) << id.toStdString() << ": " << driver_->error().toStdString();
    const int x = static_cast<int>(r.at(0).toDouble() + fraction * r.at(2).toDouble());
    const int y = static_cast<int>(r.at(1).toDouble() + r.at(3).toDouble() / 2);
    const QJsonArray steps{
        QJsonObject{{QLatin1String("type"), QLatin1String("pointerMove")},
                    {QLatin1String("x"), x},
                    {QLatin1String("y"), y},
                    {QLatin1String("origin"), QLatin1String("viewport")}},
        QJsonObject{{QLatin1String("type"), QLatin1String("pointerDown")}, {QLatin1String("button"), 0}},
        QJsonObject{{QLatin1String("type"), QLatin1String("pointerUp")}, {QLatin1String("button"), 0}},
    };
    const QJsonObject actions{
        {QLatin1String("actions"),
         QJsonArray{QJsonObject{
             {QLatin1String("type"), QLatin1String("pointer")},
             {QLatin1String("id"), QLatin1String("finger")},
             {QLatin1String("parameters"), QJsonObject{{QLatin1String("pointerType"), QLatin1String("mouse")}}},
             {QLatin1String("actions"), steps}}}}};
    in_session("POST", QStringLiteral("/actions"), actions);
    return script(QStringLiteral("return Number(document.getElementById(arguments[0]).value);"), QJsonArray{id})
        .toDouble(NAN);
  }
  QString page_status() {
    return script(QStringLiteral("return document.getElementById('status').textContent;")).toString();
  }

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

  ManualClock edit_clock_;
  QProcess driver_process_;
  std::unique_ptr<WebDriver> driver_;
  QString session_;
};

TEST_F(RemotePageBrowserTest, APairedPhonePageMovesTheMainVolumeAndABandOnTheAmplifier) {
  // The address the window's QR code carries: it pairs and lands on the page without the code.
  in_session("POST", QStringLiteral("/url"), QJsonObject{{QLatin1String("url"), window_->remote().pairing_address()}});
  ASSERT_TRUE(pump_until([&] { return page_status() == QLatin1String("Connected"); }))
      << page_status().toStdString() << " " << driver_->error().toStdString();
  EXPECT_EQ(window_->remote().paired_count(), 1);
  EXPECT_FALSE(in_session("GET", QStringLiteral("/url")).toString().contains(QLatin1String("code=")));

  const int volume_before = window_->manager().LiveProfile().mainVolume;
  const double volume = tap_slider(QStringLiteral("main_volume"), 0.2);
  ASSERT_FALSE(std::isnan(volume)) << driver_->error().toStdString();
  ASSERT_NE(static_cast<int>(volume), volume_before);
  const int wanted = static_cast<int>(std::trunc(MainVolumeSendValue(static_cast<int>(volume))));
  EXPECT_TRUE(pump_until([&] { return amp_main_volume() == wanted; })) << volume << " → " << amp_main_volume();
  EXPECT_EQ(window_->control(QStringLiteral("slider_main_volume")).value(), static_cast<int>(volume));

  const double gain = tap_slider(QStringLiteral("band_gain_4"), 0.25);
  ASSERT_FALSE(std::isnan(gain)) << driver_->error().toStdString();
  ASSERT_LT(gain, -1.0);
  EXPECT_TRUE(pump_until([&] { return std::abs(amp_band_gain(0, 4) - gain) < 0.05; }))
      << gain << " → " << amp_band_gain(0, 4);

  // A fast drag of the output's gain: the page sends at most once every 200 ms, and the release
  // with the last value.
  script(
      QStringLiteral("window.sentAt = []; const send = WebSocket.prototype.send;"
                     "WebSocket.prototype.send = function (d) { window.sentAt.push([performance.now(), d]); return "
                     "send.call(this, d); };"
                     "const s = document.getElementById('output_gain');"
                     "for (let v = -1; v >= -10; --v) { s.value = v; s.dispatchEvent(new Event('input')); }"
                     "s.dispatchEvent(new Event('change'));"));
  // The gain slider's own sends (another slider's release may still have been on its way).
  auto gain_sends = [&] {
    QJsonArray own;
    for (const QJsonValue& v : script(QStringLiteral("return window.sentAt;")).toArray()) {
      if (v.toArray().at(1).toString().contains(QLatin1String("output_gain"))) own.append(v);
    }
    return own;
  };
  QJsonArray sent;
  ASSERT_TRUE(pump_until([&] {
    sent = gain_sends();
    return !sent.isEmpty() && sent.last().toArray().at(1).toString().contains(QLatin1String("\"drag\":false"));
  })) << driver_->error().toStdString();
  EXPECT_LE(sent.size(), 3) << QJsonDocument(sent).toJson().toStdString();
  // Stamped inside send(), after the page took its own time: a loaded machine may delay the first
  // stamp by a few milliseconds more than the next.
  for (qsizetype i = 1; i < sent.size(); ++i) {
    EXPECT_GE(sent[i].toArray().at(0).toDouble() - sent[i - 1].toArray().at(0).toDouble(), 195.0) << i;
  }
  EXPECT_TRUE(sent.last().toArray().at(1).toString().contains(QLatin1String("\"value\":-10")))
      << sent.last().toArray().at(1).toString().toStdString();
  EXPECT_TRUE(pump_until([&] { return window_->manager().LiveProfile().outputs.at(0)->gain == -10.0f; }));

  // The page at the top, as a phone shows it first, kept for a look by eye.
  script(QStringLiteral("window.scrollTo(0, 0);"));
  const QByteArray png = QByteArray::fromBase64(in_session("GET", QStringLiteral("/screenshot")).toString().toLatin1());
  const QImage shot = QImage::fromData(png, "PNG");
  EXPECT_EQ(shot.size(), QSize(390, 844));
  EXPECT_TRUE(shot.save(QStringLiteral(RM_PAGE_SCREENSHOT)));
}

}  // namespace
}  // namespace rm::app::test

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QStandardPaths::setTestModeEnabled(true);
  QApplication app(argc, argv);
  rm::ui::register_custom_controls();
  ::testing::InitGoogleTest(&argc, argv);
  rm::test::FailUnscriptedModals();
  return RUN_ALL_TESTS();
}
