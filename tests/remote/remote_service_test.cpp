// The real server on an ephemeral port of 127.0.0.1 with a recording target: pairing, tokens and
// refusals over HTTP; edits, refusals and limits over the WebSocket. The service's clock is a
// ManualClock, so the code never expires and the rate window moves only when the test says.
#include "remote/remote_service.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QWebSocket>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace rm::remote {
namespace {

// Upper bound in milliseconds for each wait on a signal; receive splits it into 50 rounds of 100
// ms each.
constexpr int kWaitMs = 5000;

// The "type" of a message the server sent ("state" or "error").
QString TypeOf(const QString& message) {
  // A message that is not a JSON object, or that has no "type", gives an empty string, so a
  // comparison with "state" or "error" then fails.
  return QJsonDocument::fromJson(message.toUtf8()).object().value(QLatin1String("type")).toString();
}

// Records every edit the service passes on, in order. A main-volume edit also changes the returned
// state, so the next state published shows the new value.
class RecordingTarget final : public RemoteTarget {
 public:
  RemoteState State() override { return state; }
  std::string Apply(const RemoteEdit& edit) override {
    edits.push_back(edit);
    if (edit.op == RemoteOp::kMainVolume) state.main_volume = static_cast<int>(edit.value);
    return {};
  }
  RemoteState state;
  std::vector<RemoteEdit> edits;
};

// The parts of an HTTP reply the tests check. Header fields stay empty when the header is absent.
struct HttpReply {
  int status = 0;
  QByteArray body;
  QByteArray cookie;  // Set-Cookie
  QByteArray location;
  QByteArray retry_after;
};

class RemoteServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Port 0 lets the system pick a free port. host() and origin() read the chosen port back
    // through service_.port(), so every test depends on Start succeeding.
    ASSERT_TRUE(service_.Start(QHostAddress(QHostAddress::LocalHost), 0)) << service_.error().toStdString();
  }

  QString host() const { return QStringLiteral("127.0.0.1:%1").arg(service_.port()); }

  // One request on a manager of its own: no cookie is kept between requests and no redirect is followed.
  HttpReply get(const QString& path, const QByteArray& cookie = {}, const QByteArray& method = "GET",
                const QByteArray& host_header = {}) {
    // Declared before the reply so it is destroyed after it. The manager is the reply's parent,
    // and destroying it first would delete the reply out from under the unique_ptr.
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(QStringLiteral("http://%1%2").arg(host(), path)));
    // Manual redirects keep the 303 and its Location in the reply instead of following them to
    // "/".
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (!cookie.isEmpty()) request.setRawHeader("Cookie", QByteArray(kSessionCookie) + '=' + cookie);
    if (!host_header.isEmpty()) request.setRawHeader("Host", host_header);
    std::unique_ptr<QNetworkReply> reply(manager.sendCustomRequest(request, method));
    QSignalSpy finished(reply.get(), &QNetworkReply::finished);
    // The reply can already be finished here. In that case finished never fires again, and waiting
    // would only time out.
    if (!reply->isFinished()) { EXPECT_TRUE(finished.wait(kWaitMs)) << path.toStdString(); }
    return {reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll(),
            reply->rawHeader("Set-Cookie"), reply->rawHeader("Location"), reply->rawHeader("Retry-After")};
  }

  // Pairs through the code shown and returns the token.
  QByteArray pair() {
    const HttpReply r = get(QStringLiteral("/?code=") + service_.code());
    EXPECT_EQ(r.status, 303);
    const QByteArray prefix = QByteArray(kSessionCookie) + '=';
    // A Set-Cookie of "name=token; HttpOnly; ..." gives just the token. A missing or foreign
    // cookie gives an empty array, which open_socket then sends as no cookie at all.
    return r.cookie.startsWith(prefix) ? r.cookie.mid(prefix.size()).split(';').first() : QByteArray();
  }

  // A socket to /ws with the given cookie and Origin; waits until it is open or closed.
  std::unique_ptr<QWebSocket> open_socket(const QByteArray& token, const QString& origin) {
    // The constructor argument becomes the Origin header of the handshake, which the service
    // compares with its own address.
    auto socket = std::make_unique<QWebSocket>(origin);
    QNetworkRequest request(QUrl(QStringLiteral("ws://%1/ws").arg(host())));
    if (!token.isEmpty()) request.setRawHeader("Cookie", QByteArray(kSessionCookie) + '=' + token);
    // The entry is created before opening, so a refused socket still has an empty list to check.
    messages_[socket.get()] = {};
    QWebSocket* raw = socket.get();
    // The socket is the context object, so the connection ends with the socket and the lambda
    // never writes for one already destroyed.
    QObject::connect(raw, &QWebSocket::textMessageReceived, raw,
                     [this, raw](const QString& m) { messages_[raw].push_back(m); });
    QSignalSpy connected(raw, &QWebSocket::connected);
    socket->open(request);
    // The result is ignored because refused sockets never connect. Callers tell the outcomes apart
    // through closes and receive.
    connected.wait(kWaitMs);
    return socket;
  }

  // Waits until the socket has received `count` messages in all.
  bool receive(QWebSocket* socket, size_t count) {
    // Runs at most 50 rounds of 100 ms. Each round waits on a fresh spy but counts through
    // messages_, so messages that arrived earlier also count.
    for (int i = 0; i < 50 && messages_[socket].size() < count; ++i) {
      QSignalSpy spy(socket, &QWebSocket::textMessageReceived);
      if (messages_[socket].size() < count) spy.wait(kWaitMs / 50);
    }
    return messages_[socket].size() >= count;
  }

  bool closes(QWebSocket* socket) {
    // A socket the server already dropped emits no further disconnected, so waiting on it would
    // only time out.
    if (socket->state() == QAbstractSocket::UnconnectedState) return true;
    QSignalSpy disconnected(socket, &QWebSocket::disconnected);
    return disconnected.wait(kWaitMs);
  }

  // The page's own origin, built from the same host string the service listens on.
  QString origin() const { return QStringLiteral("http://") + host(); }

  // Declared before service_, so both are built before it and destroyed after it.
  ManualClock clock_;
  RecordingTarget target_;
  RemoteService service_{target_, clock_};
  // Every text message each socket received, in arrival order.
  std::map<QWebSocket*, std::vector<QString>> messages_;
};

TEST_F(RemoteServiceTest, PairingTokensAndRefusalsOverHttp) {
  // A recognisable scene name lets every refused reply be searched for a leak of the amplifier's
  // state.
  target_.state.main_volume = 17;
  target_.state.scene_names[0] = "SECRET-SCENE";
  QByteArray token;
  enum class Cookie { kNone, kValid, kBogus };
  struct Row {
    const char* what;
    QString path;
    Cookie cookie;
    QByteArray method;
    QByteArray host;
    int status;
    const char* body_has;
  };
  auto step = [&](const Row& row) {
    // The forged token has the length of a real one (64, asserted after pairing), so only its
    // value differs.
    const QByteArray cookie = row.cookie == Cookie::kValid   ? token
                              : row.cookie == Cookie::kBogus ? QByteArray(64, 'a')
                                                             : QByteArray();
    const HttpReply r = get(row.path, cookie, row.method, row.host);
    EXPECT_EQ(r.status, row.status) << row.what;
    // An empty body_has means the body is not checked.
    if (*row.body_has) {
      EXPECT_TRUE(r.body.contains(row.body_has)) << row.what << ": " << r.body.left(300).toStdString();
    }
    // No reply to an unpaired request carries a value of the amplifier.
    if (row.status != 200) { EXPECT_FALSE(r.body.contains("SECRET-SCENE")) << row.what; }
    return r;
  };
  // Swaps a leading 1 for 2, or any other leading digit for 1. The code keeps its length but never
  // matches, e.g. "12345678" becomes "22345678".
  const QString wrong =
      QStringLiteral("/?code=") + (service_.code().startsWith(QLatin1Char('1')) ? "2" : "1") + service_.code().mid(1);
  const Row before[] = {
      {"page without pairing", "/", Cookie::kNone, "GET", {}, 401, "Not paired"},
      {"script without pairing", "/page.js", Cookie::kNone, "GET", {}, 401, ""},
      {"socket path without pairing", "/ws", Cookie::kNone, "GET", {}, 401, ""},
      {"a forged token", "/", Cookie::kBogus, "GET", {}, 401, ""},
      {"a wrong code", wrong, Cookie::kNone, "GET", {}, 401, "not the code"},
      {"a POST without pairing", "/", Cookie::kNone, "POST", {}, 401, ""},
  };
  for (const Row& row : before) step(row);
  // No refused request, including the wrong code, created a pairing.
  EXPECT_EQ(service_.paired_count(), 0);

  const QString code_path = QStringLiteral("/?code=") + service_.code();
  const HttpReply paired = get(code_path);
  ASSERT_EQ(paired.status, 303);
  // Pairing answers with a redirect to the bare "/" that carries the cookie, so the code does not
  // stay in the page's address.
  EXPECT_EQ(paired.location, "/");
  EXPECT_TRUE(paired.cookie.contains("; HttpOnly")) << paired.cookie.toStdString();
  EXPECT_TRUE(paired.cookie.contains("; SameSite=Strict")) << paired.cookie.toStdString();
  // Skips "name=" (the cookie name's length plus one), then cuts off the attributes at the first
  // ';'.
  token = paired.cookie.mid(qsizetype(std::string(kSessionCookie).size()) + 1).split(';').first();
  ASSERT_EQ(token.size(), 64);

  // The code works only once. A foreign Host header gets 421 even with a valid token. A POST with
  // the token gets 405, while without it the POST got 401, so the pairing check comes before the
  // method check.
  const Row after[] = {
      {"the page with the token", "/", Cookie::kValid, "GET", {}, 200, "id=\"main_volume\""},
      {"the script with the token", "/page.js", Cookie::kValid, "GET", {}, 200, "WebSocket"},
      {"the style with the token", "/page.css", Cookie::kValid, "GET", {}, 200, "input[type=range]"},
      {"the used code again", code_path, Cookie::kNone, "GET", {}, 401, "expired or was used"},
      {"another host name (rebinding)", "/", Cookie::kValid, "GET", "attacker.example:80", 421, ""},
      {"a POST with the token", "/", Cookie::kValid, "POST", {}, 405, ""},
      {"an unknown path", "/etc/passwd", Cookie::kValid, "GET", {}, 404, ""},
  };
  for (const Row& row : after) step(row);
  // Only one pairing in all: sending the used code again did not add a second.
  EXPECT_EQ(service_.paired_count(), 1);

  // Revoking invalidates every issued token, so the same cookie is back to 401.
  service_.RevokeAll();
  step({"the page after revoking", "/", Cookie::kValid, "GET", {}, 401, "Not paired"});

  // Wrong codes in a row: the third asks for a pause, and within it even the right code is refused.
  service_.NewCode();
  // A fresh code is needed because pairing used up the first.
  const QString right = QStringLiteral("/?code=") + service_.code();
  const QString other =
      QStringLiteral("/?code=") + (service_.code().startsWith(QLatin1Char('1')) ? "2" : "1") + service_.code().mid(1);
  // Sends one fewer than the free wrong codes, so the next wrong code is the one that starts the
  // pause.
  for (int i = 0; i < Pairing::kFreeWrongCodes - 1; ++i)
    step({"a wrong code", other, Cookie::kNone, "GET", {}, 401, ""});
  EXPECT_EQ(step({"the third wrong code", other, Cookie::kNone, "GET", {}, 401, ""}).retry_after, "1");
  // During the pause even the right code gets 429, and it is not used up: the same code still
  // pairs once the pause ends.
  EXPECT_EQ(step({"the right code too soon", right, Cookie::kNone, "GET", {}, 429, "Wait"}).retry_after, "1");
  // The ManualClock moves only here. Advancing by exactly the first pause ends it, and pair() then
  // succeeds.
  clock_.advance(Pairing::kFirstPauseMs);
  EXPECT_FALSE(pair().isEmpty());
}

TEST_F(RemoteServiceTest, OnlyAPairedPageOfTheSameOriginOpensTheSocket) {
  const QByteArray token = pair();
  struct Case {
    const char* what;
    QByteArray token;
    QString origin;
  };
  // Each case changes one thing from the accepted socket below: no cookie, a forged cookie of the
  // right length, a foreign Origin, or an empty origin.
  const Case refused[] = {
      {"no token", {}, origin()},
      {"a forged token", QByteArray(64, 'b'), origin()},
      {"another site's page", token, QStringLiteral("http://attacker.example")},
      {"no origin", token, QString()},
  };
  for (const Case& c : refused) {
    auto socket = open_socket(c.token, c.origin);
    EXPECT_TRUE(closes(socket.get())) << c.what;
    // A refused socket must not receive even the opening state.
    EXPECT_TRUE(messages_[socket.get()].empty()) << c.what << ": no state before pairing";
  }
  // Refused handshakes leave no connection counted.
  EXPECT_EQ(service_.connection_count(), 0);

  auto socket = open_socket(token, origin());
  ASSERT_TRUE(receive(socket.get(), 1));
  // The first message on an accepted socket is the state.
  EXPECT_EQ(TypeOf(messages_[socket.get()][0]), QStringLiteral("state"));
  // Revoking also closes sockets that are already open, not only later requests.
  service_.RevokeAll();
  EXPECT_TRUE(closes(socket.get()));
}

TEST_F(RemoteServiceTest, EditsReachTheTargetAndBadMessagesAreRefusedOnTheSocket) {
  auto socket = open_socket(pair(), origin());
  ASSERT_TRUE(receive(socket.get(), 1));  // the state on opening

  // drag must reach the target exactly as sent.
  socket->sendTextMessage(QStringLiteral(R"({"op":"main_volume","value":25,"drag":true})"));
  // The state after the edit carries 25 because RecordingTarget wrote the value into its state.
  ASSERT_TRUE(receive(socket.get(), 2));  // the new state follows the edit
  ASSERT_EQ(target_.edits.size(), 1u);
  EXPECT_EQ(target_.edits[0].value, 25);
  EXPECT_TRUE(target_.edits[0].drag);
  EXPECT_TRUE(messages_[socket.get()][1].contains(QStringLiteral("\"main_volume\":25")));

  // Not JSON, a value the test expects to be refused, an unknown field, an unknown op, and a
  // message over kMaxMessageBytes. Each must earn exactly one error and leave the socket open.
  const QString bad[] = {
      QStringLiteral("not json"),
      QStringLiteral(R"({"op":"main_volume","value":99})"),
      QStringLiteral(R"({"op":"main_volume","value":3,"admin":true})"),
      QStringLiteral(R"({"op":"reboot"})"),
      QStringLiteral(R"({"op":"main_volume","value":1,"pad":")") + QString(kMaxMessageBytes, QLatin1Char('x')) +
          QStringLiteral("\"}"),
  };
  // Counts from what has arrived so far, so each bad message must raise the total by exactly one.
  size_t seen = messages_[socket.get()].size();
  for (const QString& text : bad) {
    socket->sendTextMessage(text);
    ASSERT_TRUE(receive(socket.get(), ++seen)) << text.left(60).toStdString();
    EXPECT_EQ(TypeOf(messages_[socket.get()].back()), QStringLiteral("error")) << text.left(60).toStdString();
  }
  // A binary frame gets its own error, which names binary.
  socket->sendBinaryMessage("\x01\x02");
  ASSERT_TRUE(receive(socket.get(), ++seen));
  EXPECT_TRUE(messages_[socket.get()].back().contains(QStringLiteral("binary")));
  // Still only the one good edit from before.
  EXPECT_EQ(target_.edits.size(), 1u) << "no refused message reached the target";
  // None of the refusals closed the connection.
  EXPECT_EQ(socket->state(), QAbstractSocket::ConnectedState);
}

TEST_F(RemoteServiceTest, AFloodIsCutAtTheRateLimitAndTheNextSecondIsServed) {
  auto socket = open_socket(pair(), origin());
  ASSERT_TRUE(receive(socket.get(), 1));
  // Sends ten more than the per-second limit in one burst while the clock stands still, so all of
  // them fall into one window. i % 40 keeps every value between 0 and 39.
  for (int i = 0; i < RemoteService::kMessagesPerSecond + 10; ++i) {
    socket->sendTextMessage(QStringLiteral(R"({"op":"main_volume","value":%1})").arg(i % 40));
  }
  // The 20 taken, one error for the rest, and one state (the publishing gathers close changes).
  ASSERT_TRUE(receive(socket.get(), 3));
  // After three messages, a further 200 ms lets any late message arrive, so the counts below are
  // final.
  QSignalSpy settle(socket.get(), &QWebSocket::textMessageReceived);
  settle.wait(200);
  // Exactly the limit reached the target; the ten extra did not.
  EXPECT_EQ(target_.edits.size(), static_cast<size_t>(RemoteService::kMessagesPerSecond));
  int errors = 0;
  for (const QString& m : messages_[socket.get()]) errors += m.contains(QStringLiteral("too many messages")) ? 1 : 0;
  // The excess is reported once, not once for each dropped message.
  EXPECT_EQ(errors, 1);
  // One second on the clock opens a new window, so the next message is taken again.
  clock_.advance(1000);
  socket->sendTextMessage(QStringLiteral(R"({"op":"main_volume","value":5})"));
  // Read after sending, but the reply only arrives through the event loop that receive runs, so it
  // is not counted yet.
  const size_t before = messages_[socket.get()].size();
  ASSERT_TRUE(receive(socket.get(), before + 1));
  EXPECT_EQ(target_.edits.size(), static_cast<size_t>(RemoteService::kMessagesPerSecond) + 1);
}

TEST_F(RemoteServiceTest, AClientGoneMidMessageLeavesTheServiceServing) {
  const QByteArray token = pair();
  {
    // A hand-made upgrade, then the start of a masked text frame announcing 1000 bytes, then gone.
    QTcpSocket raw;
    // Raw TCP lets the test control every byte and drop the connection halfway through a frame.
    raw.connectToHost(QHostAddress(QHostAddress::LocalHost), service_.port());
    ASSERT_TRUE(raw.waitForConnected(kWaitMs));
    // Carries the same Origin and cookie a paired page would send, so the upgrade is accepted with
    // 101.
    raw.write("GET /ws HTTP/1.1\r\nHost: " + host().toLatin1() +
              "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
              "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\nOrigin: " +
              origin().toLatin1() + "\r\nCookie: " + QByteArray(kSessionCookie) + '=' + token + "\r\n\r\n");
    QSignalSpy answered(&raw, &QTcpSocket::readyRead);
    ASSERT_TRUE(answered.wait(kWaitMs));
    const QByteArray answer = raw.readAll();
    ASSERT_TRUE(answer.startsWith("HTTP/1.1 101")) << answer.toStdString();
    // A header, four mask bytes and ten payload bytes: far fewer than the header announces, so the
    // server is left waiting mid-frame.
    raw.write(QByteArray::fromHex("81fe03e8") + QByteArray(4, '\x11') + QByteArray(10, 'x'));
    raw.flush();
    // abort drops the connection at once, without a closing handshake.
    raw.abort();
  }
  // A normal client is still served afterwards.
  auto socket = open_socket(token, origin());
  ASSERT_TRUE(receive(socket.get(), 1));
  socket->sendTextMessage(QStringLiteral(R"({"op":"main_mute","on":true})"));
  ASSERT_TRUE(receive(socket.get(), 2));
  // The cut frame produced no edit; only the mute did.
  ASSERT_EQ(target_.edits.size(), 1u);
  EXPECT_EQ(target_.edits[0].op, RemoteOp::kMainMute);
}

}  // namespace
}  // namespace rm::remote
