// `rm2260-cli --virtual-amp serve` as a process: it hands over to the headless window program,
// which prints the page's address with its code; that code pairs, the page's socket takes an edit
// and sends back the state the amplifier then holds; SIGTERM ends it cleanly.
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QWebSocket>
#include <gtest/gtest.h>

#include <memory>

#include "remote/remote_service.h"

namespace rm::remote {
namespace {

// Upper bound in milliseconds; the loops below split it into 40 or 20 rounds.
constexpr int kWaitMs = 20000;

TEST(ServeProcess, TheClientServesThePageOnTheVirtualAmplifier) {
  quint16 port = 0;
  {
    // Listening on port 0 finds a free port. The probe closes at the end of the block, so the
    // child process can bind that same port.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress(QHostAddress::LocalHost), 0));
    port = probe.serverPort();
  }
  // A home of its own: the window program keeps its settings there.
  QTemporaryDir home;
  ASSERT_TRUE(home.isValid());
  // Copies the environment so everything else is inherited, then points HOME and the XDG
  // directories into the temporary dir.
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("HOME"), home.path());
  environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home.path() + QStringLiteral("/.config"));
  environment.insert(QStringLiteral("XDG_DATA_HOME"), home.path() + QStringLiteral("/.local/share"));
  QProcess serve;
  serve.setProcessEnvironment(environment);
  serve.setWorkingDirectory(home.path());
  // Keeps stderr apart, so stdout holds only the text searched for the code and stderr can be
  // shown on failure.
  serve.setProcessChannelMode(QProcess::SeparateChannels);
  serve.start(QStringLiteral(RM2260_CLI), {QStringLiteral("--virtual-amp"), QStringLiteral("serve"),
                                           QStringLiteral("--listen"), QStringLiteral("127.0.0.1:%1").arg(port)});
  ASSERT_TRUE(serve.waitForStarted(kWaitMs));
  QByteArray out;
  // The code is eight digits.
  const QRegularExpression code_line(QStringLiteral("Code: (\\d{8})"));
  QRegularExpressionMatch found;
  // Output can arrive in pieces, so it is gathered and matched as a whole. The loop runs up to 40
  // rounds of 500 ms and stops early if the process has exited.
  for (int i = 0; i < 40 && !found.hasMatch(); ++i) {
    if (!serve.waitForReadyRead(kWaitMs / 40) && serve.state() == QProcess::NotRunning) break;
    out += serve.readAllStandardOutput();
    found = code_line.match(QString::fromUtf8(out));
  }
  ASSERT_TRUE(found.hasMatch()) << out.toStdString() << serve.readAllStandardError().toStdString();
  EXPECT_TRUE(out.contains(QStringLiteral("Open http://127.0.0.1:%1/?code=").arg(port).toUtf8())) << out.toStdString();

  const QString host = QStringLiteral("127.0.0.1:%1").arg(port);
  QNetworkAccessManager manager;
  // The printed code pairs just as in a browser. The redirect is not followed, so the 303 and its
  // cookie stay in the reply.
  QNetworkRequest pair(QUrl(QStringLiteral("http://%1/?code=%2").arg(host, found.captured(1))));
  pair.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
  std::unique_ptr<QNetworkReply> reply(manager.get(pair));
  QSignalSpy finished(reply.get(), &QNetworkReply::finished);
  ASSERT_TRUE(finished.wait(kWaitMs));
  ASSERT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 303);

  QWebSocket socket(QStringLiteral("http://") + host);
  QJsonObject state;
  // Keeps only the latest state message and ignores every other type.
  QObject::connect(&socket, &QWebSocket::textMessageReceived, &socket, [&](const QString& text) {
    const QJsonObject o = QJsonDocument::fromJson(text.toUtf8()).object();
    if (o.value(QLatin1String("type")) == QLatin1String("state")) state = o;
  });
  QNetworkRequest request(QUrl(QStringLiteral("ws://%1/ws").arg(host)));
  // Sends only "name=token", without the cookie's attributes.
  request.setRawHeader("Cookie", reply->rawHeader("Set-Cookie").split(';').first());
  QSignalSpy received(&socket, &QWebSocket::textMessageReceived);
  socket.open(request);
  ASSERT_TRUE(received.wait(kWaitMs));
  EXPECT_TRUE(state.value(QLatin1String("amplifier")).toBool());
  // Picks 12 or 13, whichever differs from the current volume, so the edit must show as a change;
  // for example, a volume of 12 gives 13.
  const int wanted = state.value(QLatin1String("main_volume")).toInt() == 12 ? 13 : 12;
  socket.sendTextMessage(QStringLiteral(R"({"op":"main_volume","value":%1})").arg(wanted));
  // Waits up to 20 times for one second each until a state carries the new volume.
  for (int i = 0; i < 20 && state.value(QLatin1String("main_volume")).toInt() != wanted; ++i)
    received.wait(kWaitMs / 20);
  EXPECT_EQ(state.value(QLatin1String("main_volume")).toInt(), wanted);

  // On Unix terminate sends SIGTERM; a clean end is a normal exit with code 0.
  serve.terminate();
  ASSERT_TRUE(serve.waitForFinished(kWaitMs));
  EXPECT_EQ(serve.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(serve.exitCode(), 0) << serve.readAllStandardError().toStdString();
}

}  // namespace
}  // namespace rm::remote
